#ifndef MOLTNRAY_DRIVER_WORDS_CONSOLE_TEXTS_H_
#define MOLTNRAY_DRIVER_WORDS_CONSOLE_TEXTS_H_

namespace driver {

// The banner, continued below by the syntax lines or the closing lines.
inline constexpr const char* kBanner[] = {
    "       __             _",
    " .--> _\\__ ___ ___ ___/       .---------------.         .--------------------.",
    "   |    |\\__/\\__/\\__/\\__/  |  | MoltnRay 1.0  |         | Top Users Bulletin |",
    "   `----'                  `--'               `---------'",
};
inline constexpr const char* kSyntax1 = " -.  .-.";
inline constexpr const char* kSyntax2 =
    "  `--' `-> Syntax - MoltnRay.Exe <Node> <Num_On_Bull> <U|D> <Outfile>";
// The old second line knows two modes and one list: this one points on.
inline constexpr const char* kSyntax3 =
    "Try 'moltnray --help' for the modes, several lists and the options.";
inline constexpr const char* kNoUserFile = "Error! Users.Dat doesn't seem to be available!";
inline constexpr const char* kCreatedPrefix = "  .-.---> Created ";
inline constexpr const char* kCreatedSuffix = " successfully.";
inline constexpr const char* kClosing = " -' `-'";

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_WORDS_CONSOLE_TEXTS_H_
