/*
 * Owns a high-resolution printer, which the page set-up dialog changes directly when the user
 * accepts.
 */
#include "CPrinterSetup.h"

#include <QPageSetupDialog>
#include <QPrinter>

CPrinterSetup::CPrinterSetup() : m_pPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

// Defined here because unique_ptr needs the complete QPrinter to delete it, and the header only
// declares that class.
CPrinterSetup::~CPrinterSetup() = default;

bool CPrinterSetup::ShowPageSetup(QWidget* parent) {
    QPageSetupDialog dialog(m_pPrinter.get(), parent);
    return dialog.exec() == QDialog::Accepted;
}
