// The words file VALMOR.MSG from its source (data/words/words.txt, or a
// translation of it): the same lines with each text in code page 437.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace words {

// Checks the source and makes the file's bytes. A translation (english not
// empty) must hold exactly the English keys, and each installer text may be
// no longer than the English one, whose cells in the installer's box it
// takes. Problems are "name:line: problem"; false when there are any.
bool BuildWords(std::string_view source, std::string_view english, const std::string& name,
                std::string& bytes, std::vector<std::string>& errors);

}  // namespace words
