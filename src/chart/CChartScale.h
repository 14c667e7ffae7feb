#pragma once

#include "IPainter.h"
#include "TimeUtil.h"
#include "Types.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CTimeTerm;

// The time axis of the schedule chart: where each column starts and ends,
// what its heading says, which background it gets, which column widths (in
// calendar units) are allowed and where the left edge (the origin, the start
// of column 0) may lie. It knows nothing of windows or pixels. Column
// numbers count from the origin and may be negative.
//
// This base class is the scale of an unknown display mode: every column
// starts at the present, so its columns have no length. The five colours are
// read from the settings (section ChartMode) at construction and written back
// at destruction, each only where the file still holds the colour read (a
// colour the user picked meanwhile stays).
//
// Times are 64-bit, so the decade and century scales keep counting past
// January 2038; a column start the calendar cannot represent is -1.
class CChartScale {
public:
    CChartScale();
    virtual ~CChartScale();
    CChartScale(const CChartScale&) = delete;
    CChartScale& operator=(const CChartScale&) = delete;

    // One entry down or up the unit table; the ends of the table hold.
    virtual void StepDown();
    virtual void StepUp();
    // The background of chart column `column` (the chart numbers its first
    // column 1), whose span is `span`.
    [[nodiscard]] virtual COLORREF GetColumnColor(int column, const CTimeTerm& span) const;
    // 1 when a column starting at `time` may be headed in the short format.
    [[nodiscard]] virtual int IsShortHeading(CTime time) const;
    [[nodiscard]] virtual CTime GetColumnStart(int column) const;
    // The origin from local calendar fields (month 1 to 12), snapped to the
    // start of the scale's unit.
    virtual void SetOrigin(int year, int month, int day, int hour);

    // Reads the five colours from the settings again, after the user picked
    // new ones; they are what the destructor writes back from then on.
    void ReloadColors();

    // The allowed units, ascending, ending with -1.
    void SetUnitTable(const int* table, int count);
    // SetOrigin with the present local date and hour.
    void SetOriginNow();
    // The origin becomes the start of column `columns`.
    void Scroll(int columns);
    [[nodiscard]] CTime GetOrigin() const { return m_origin; }
    // Stores `origin` as it is, without snapping.
    void PutOrigin(CTime origin) { m_origin = origin; }
    // The span of column n: its start to the start of column n + 1.
    void GetColumnTerm(int column, CTimeTerm& term) const;
    // The span and the heading of column n: the long format for column 0
    // and where IsShortHeading says no, the short one elsewhere; empty when
    // the time cannot be formatted.
    void GetHeading(int column, CTimeTerm& term, std::string& text) const;

    [[nodiscard]] int GetUnit() const { return m_nUnit; }
    [[nodiscard]] const std::string& GetHeadingFormat() const { return m_strHeadingFormat; }
    [[nodiscard]] const std::string& GetShortHeadingFormat() const {
        return m_strShortHeadingFormat;
    }

protected:
    // The colour of even columns, or of odd ones.
    [[nodiscard]] COLORREF AlternatingColor(int column) const;
    // Whether `unit` is an entry of the unit table (the terminator is not).
    [[nodiscard]] bool IsInUnitTable(int unit) const;

    int m_nUnit = 1;
    std::vector<int> m_unitTable;
    std::string m_strHeadingFormat;
    std::string m_strShortHeadingFormat;
    CTime m_origin = 0;
    COLORREF m_colorBase1 = 0;
    COLORREF m_colorBase2 = 0;
    COLORREF m_colorOffTime = 0;
    COLORREF m_colorSaturday = 0;
    COLORREF m_colorSunday = 0;

private:
    struct ColorSetting {
        std::string_view key;
        COLORREF* color;
    };
    // The five colour fields with their settings keys, so that reading and
    // writing them back cannot drift apart.
    [[nodiscard]] std::array<ColorSetting, 5> ColorSettings();
};

// The scale of a display mode (32815 hours, 32816 days, 32817 weeks, 32818
// to 32820 months with unit 1, 3 and 6, 32821 to 32823 years with unit 1, 10
// and 100; anything else the base scale), its origin at the present.
[[nodiscard]] std::unique_ptr<CChartScale> CreateChartScale(int displayMode);
