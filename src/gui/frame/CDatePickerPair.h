#pragma once

#include "TimeUtil.h"

#include <QWidget>

#include <array>

class QDateTimeEdit;
class QLabel;

// The date bar band: label 1044 with picker 1018, then label 1045 with
// picker 1019, each picker showing "yyyy/MM/dd HH:mm". While the chart is the
// main view the first pair shows the chart's left edge and the second the
// time under the mouse; otherwise both pairs are unlabelled and disabled.
// A picker starts blank; a time of 0 means "no date" throughout.
class CDatePickerPair final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPairCount = 2;

    explicit CDatePickerPair(QWidget* parent = nullptr);

    void SetLabels(const QString& first, const QString& second);
    // For each pair, a time other than 0 goes into the picker and enables the
    // pair; 0 only disables the pair, and the picker keeps what it showed.
    void SetTimes(CTime first, CTime second);
    // The second picker shows the first picker's time plus `offset` seconds.
    void SetCursorOffset(CTime offset);
    // The first picker's date and time; 0 while it is blank.
    [[nodiscard]] CTime GetFirstTime() const;
    void EnablePair(int index, bool enable);

    [[nodiscard]] QLabel& Label(int index) const {
        return *m_labels.at(static_cast<size_t>(index));
    }
    [[nodiscard]] QDateTimeEdit& Picker(int index) const {
        return *m_pickers.at(static_cast<size_t>(index));
    }
    // A picker that has never been given a time shows nothing.
    [[nodiscard]] bool IsBlank(int index) const;

Q_SIGNALS:
    // The user changed the first picker (not sent for SetTimes).
    void FirstTimeChanged(CTime time);

private:
    std::array<QLabel*, kPairCount> m_labels{};
    std::array<QDateTimeEdit*, kPairCount> m_pickers{};
};
