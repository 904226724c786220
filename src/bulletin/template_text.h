#ifndef MOLTNRAY_BULLETIN_TEMPLATE_TEXT_H_
#define MOLTNRAY_BULLETIN_TEMPLATE_TEXT_H_

#include <string>
#include <string_view>

namespace bulletin {

// A line of a UTF-8 template in code page 437, one byte a character.
struct Cp437Line {
  std::string bytes;
  int bad_column = 0;  // from 1: the character that is not UTF-8 or has no byte
  std::string what;
};

Cp437Line Cp437FromUtf8Line(std::string_view line);

}  // namespace bulletin

#endif  // MOLTNRAY_BULLETIN_TEMPLATE_TEXT_H_
