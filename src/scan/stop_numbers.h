#ifndef MOLTNRAY_SCAN_STOP_NUMBERS_H_
#define MOLTNRAY_SCAN_STOP_NUMBERS_H_

namespace scan {

// The numbers of the run's stops that summing and ranking call for, which
// are not I/O errors; each is also the exit code.
inline constexpr int kOutOfMemory = 203;
inline constexpr int kFloatOverflow = 205;  // a total grew beyond a double
inline constexpr int kFloatInvalid = 207;   // an invalid operation, such as a key that is no number

}  // namespace scan

#endif  // MOLTNRAY_SCAN_STOP_NUMBERS_H_
