#pragma once

#include "CLappedArray.h"

class CFilterBase;

// The document's stored filter collection; owns its filters. Nothing fills it,
// but files carry it and loading reads whatever it holds.
class CFilterArray final : public CLappedArray {
    DECLARE_SERIAL(CFilterArray)

public:
    CFilterArray() = default;
    ~CFilterArray() override;

    void Serialize(CArchive& archive) override;
    // Deletes the filter at `index`.
    void OnRemove(int index) override;

    [[nodiscard]] CFilterBase* GetFilter(int index) const;
};
