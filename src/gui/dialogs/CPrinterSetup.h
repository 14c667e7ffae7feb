#pragma once

#include <memory>

class QPrinter;
class QWidget;

// The application's one printer. The page set-up the user chooses (paper,
// orientation, margins) stays on it for the whole session, so printing and
// the print preview use what was set up.
class CPrinterSetup final {
public:
    CPrinterSetup();
    ~CPrinterSetup();
    CPrinterSetup(const CPrinterSetup&) = delete;
    CPrinterSetup& operator=(const CPrinterSetup&) = delete;

    [[nodiscard]] QPrinter& Printer() const { return *m_pPrinter; }

    // The page set-up dialog on the printer, modal over `parent`; the
    // printer keeps the choice when the user accepts it.
    bool ShowPageSetup(QWidget* parent);

private:
    std::unique_ptr<QPrinter> m_pPrinter;
};
