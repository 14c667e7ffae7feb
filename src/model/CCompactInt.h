#pragma once

#include <cstddef>
#include <cstdint>

// An int of a stored record that almost always holds a small value (a flag,
// a state, a version): one byte inside its object instead of four. A file
// may hold any int there, and it must be written back as it was read, so a
// value outside -127..127 is kept aside in a table shared by every compact
// int, keyed by the field's own address (items never move), and leaves it
// when the field is set again or goes. Thread-safe; the table is touched
// only for such values.
class CCompactInt {
public:
    CCompactInt(int value = 0) { Store(value); } // NOLINT: stands for an int
    ~CCompactInt() {
        if (m_nValue == kAside)
            Forget();
    }
    CCompactInt(const CCompactInt& other) : CCompactInt(other.Get()) {}
    CCompactInt& operator=(const CCompactInt& other) {
        Set(other.Get());
        return *this;
    }
    CCompactInt& operator=(int value) {
        Set(value);
        return *this;
    }

    [[nodiscard]] int Get() const { return m_nValue != kAside ? m_nValue : Aside(); }
    operator int() const { return Get(); } // NOLINT: stands for an int
    void Set(int value) {
        if (m_nValue == kAside)
            Forget();
        Store(value);
    }

    // Values kept aside now, for a check that none is left behind.
    [[nodiscard]] static std::size_t AsideCount();

private:
    static constexpr std::int8_t kAside = INT8_MIN;

    // Into a field holding no value aside.
    void Store(int value) {
        if (value > kAside && value <= INT8_MAX) {
            m_nValue = static_cast<std::int8_t>(value);
            return;
        }
        PutAside(value);
        m_nValue = kAside;
    }
    void PutAside(int value);
    [[nodiscard]] int Aside() const;
    void Forget();

    std::int8_t m_nValue;
};
static_assert(sizeof(CCompactInt) == 1);
