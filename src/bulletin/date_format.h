#ifndef MOLTNRAY_BULLETIN_DATE_FORMAT_H_
#define MOLTNRAY_BULLETIN_DATE_FORMAT_H_

#include <ctime>
#include <string>
#include <string_view>

namespace bulletin {

// The conversions a template's date and time may use, as strftime names
// them: a A b B C d D e F H I j m M p R S T u w y Y and %. They are made
// here, the same on every system, with English names of days and months.
bool IsDateConversion(char letter);

// `format` with each %X replaced; `format` holds only known conversions.
std::string FormatDate(std::string_view format, const std::tm& time);

}  // namespace bulletin

#endif  // MOLTNRAY_BULLETIN_DATE_FORMAT_H_
