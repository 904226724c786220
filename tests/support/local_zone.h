/*
 * Holds TZ at a given value while the object lives; the destructor puts back the earlier value, or
 * removes TZ if there was none.
 */
#ifndef MOLTNRAY_TESTS_SUPPORT_LOCAL_ZONE_H_
#define MOLTNRAY_TESTS_SUPPORT_LOCAL_ZONE_H_

#include <time.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/temp_dir.h"

// The process's time zone for one test, given back after it.
class LocalZone {
 public:
  explicit LocalZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    SetEnvironment("TZ", zone);
    Reread();
  }
  LocalZone(const LocalZone&) = delete;
  LocalZone& operator=(const LocalZone&) = delete;
  ~LocalZone() {
    if (saved_) {
      SetEnvironment("TZ", *saved_);
    } else {
      UnsetEnvironment("TZ");
    }
    // The C library keeps the zone it read last, so it must read TZ again.
    Reread();
  }

 private:
  static void Reread() {
#ifdef _WIN32
    _tzset();
#else
    tzset();
#endif
  }
  std::optional<std::string> saved_;
};

#endif  // MOLTNRAY_TESTS_SUPPORT_LOCAL_ZONE_H_
