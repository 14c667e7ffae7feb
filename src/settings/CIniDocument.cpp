/*
 * Ties the general section access of CIniSection to the name "Document".
 */
#include "CIniDocument.h"

CIniDocument::CIniDocument() : CIniSection("Document") {}
