#pragma once

#include <nlohmann/json.hpp>

class CMirelDoc;

// The loaded document as one JSON object: the reserved word, every item of
// the collection in order with the fields its record carries, and the number
// of stored filters. Texts are the UTF-8 the program keeps; times are the
// stored seconds. Keys keep the order of the record.
[[nodiscard]] nlohmann::ordered_json DocumentToJson(const CMirelDoc& document);
