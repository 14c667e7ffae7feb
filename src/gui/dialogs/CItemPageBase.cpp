/*
 * Binds the page to one item by reference for life.
 */
#include "CItemPageBase.h"

CItemPageBase::CItemPageBase(CItemBase& item, QWidget* parent) : QWidget(parent), m_item(item) {}
