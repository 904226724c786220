#include "host/dos_drives.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(DosDrives, MappingsTakeALetterInEitherCaseWithOrWithoutItsColon) {
  const struct {
    const char* text;
    bool accepted;
    char letter;
    const char* directory;
  } cases[] = {
      {"C=/srv/dosdisk", true, 'C', "/srv/dosdisk"},
      {"c:=/srv/dosdisk/", true, 'C', "/srv/dosdisk"},
      {"z=/", true, 'Z', "/"},
      {"Z=/srv/last", true, 'Z', "/srv/last"},
      {"a=D:\\dos\\", true, 'A', "D:\\dos"},
      {"C=dir=with=equals", true, 'C', "dir=with=equals"},
      {"C", false, 0, ""},
      {"C=", false, 0, ""},
      {"=/x", false, 0, ""},
      {"CD=/x", false, 0, ""},
      {"C::=/x", false, 0, ""},
      {"1=/x", false, 0, ""},
      {"@=/x", false, 0, ""},
      {"[=/x", false, 0, ""},
  };
  for (const auto& c : cases) {
    DriveMap drives;
    EXPECT_EQ(AddDriveMapping(drives, c.text), c.accepted) << c.text;
    EXPECT_EQ(drives.any, c.accepted) << c.text;
    if (c.accepted) {
      EXPECT_EQ(drives.directories[c.letter - 'A'], c.directory) << c.text;
    }
  }
}

TEST(DosDrives, ANameOnAMappedDriveStartsInItsDirectory) {
  DriveMap drives;
  ASSERT_TRUE(AddDriveMapping(drives, "C=/srv/dosdisk"));
  ASSERT_TRUE(AddDriveMapping(drives, "r=/"));
  const struct {
    std::string name;
    const char* path;
    int error_number;
    char unmapped;
  } cases[] = {
      {"C:\\BBS\\DATA", "/srv/dosdisk\\BBS\\DATA", 0, 0},
      {"c:\\BBS", "/srv/dosdisk\\BBS", 0, 0},
      {"C:/BBS", "/srv/dosdisk/BBS", 0, 0},
      {"C:BBS", "/srv/dosdisk\\BBS", 0, 0},
      {"C:", "/srv/dosdisk", 0, 0},
      {"R:\\BBS", "/BBS", 0, 0},
      {"R:BBS", "/BBS", 0, 0},
      {std::string("C:\\BBS\0\\x", 9), "/srv/dosdisk\\BBS", 0, 0},
      // Not a drive: left as it is.
      {"/srv/bbs", "/srv/bbs", 0, 0},
      {"BBS\\C:", "BBS\\C:", 0, 0},
      {"1:\\BBS", "1:\\BBS", 0, 0},
      {"", "", 0, 0},
      // A drive that no mapping names.
      {"D:\\BBS", "D:\\BBS", 3, 'D'},
      {"z:", "z:", 3, 'Z'},
  };
  for (const auto& c : cases) {
    MappedName mapped = MapDrive(drives, c.name);
    EXPECT_EQ(mapped.path, c.path) << c.name;
    EXPECT_EQ(mapped.status.error_number, c.error_number) << c.name;
    EXPECT_EQ(mapped.unmapped_drive, c.unmapped) << c.name;
  }
}

// ".." goes up within the drive and stops at its root, whatever the name
// says; "." is nothing. The separators left are the name's own.
TEST(DosDrives, DotDotNeverLeavesAMappedDrive) {
  DriveMap drives;
  ASSERT_TRUE(AddDriveMapping(drives, "C=/srv/dosdisk"));
  ASSERT_TRUE(AddDriveMapping(drives, "D=/srv/d/"));
  const struct {
    const char* name;
    const char* drive;  // MapDrive
    const char* host;   // MapHostName on POSIX systems, where nothing of it exists
  } cases[] = {
      {"C:..\\secret", "/srv/dosdisk\\secret", "/srv/dosdisk/secret"},
      {"C:\\..\\..\\x", "/srv/dosdisk\\x", "/srv/dosdisk/x"},
      {"C:\\BBS\\..\\..\\..\\etc\\passwd", "/srv/dosdisk\\etc\\passwd", "/srv/dosdisk/etc/passwd"},
      {"C:\\BBS\\DATA\\..\\GEN\\BLT1.TXT", "/srv/dosdisk\\BBS\\GEN\\BLT1.TXT",
       "/srv/dosdisk/BBS/GEN/BLT1.TXT"},
      {"C:/BBS/../../GEN/", "/srv/dosdisk/GEN/", "/srv/dosdisk/GEN/"},
      {"C:\\.\\BBS\\.\\DATA", "/srv/dosdisk\\BBS\\DATA", "/srv/dosdisk/BBS/DATA"},
      {"C:BBS\\..\\..", "/srv/dosdisk", "/srv/dosdisk"},
      {"C:\\..", "/srv/dosdisk\\", "/srv/dosdisk/"},
      {"C:..", "/srv/dosdisk", "/srv/dosdisk"},
      {"c:\\BBS\\..\\\\DATA\\", "/srv/dosdisk\\\\DATA\\", "/srv/dosdisk//DATA/"},
      {"D:\\..\\x", "/srv/d\\x", "/srv/d/x"},
      // A name that is only like "..", and names off the drives, stay.
      {"C:\\...\\..x\\x..", "/srv/dosdisk\\...\\..x\\x..", "/srv/dosdisk/.../..x/x.."},
      {"/srv/dosdisk/../x", "/srv/dosdisk/../x", "/srv/dosdisk/../x"},
      {"..\\x", "..\\x", "../x"},
  };
  for (const auto& c : cases) {
    MappedName mapped = MapDrive(drives, c.name);
    EXPECT_TRUE(mapped.status.ok()) << c.name;
    EXPECT_EQ(mapped.path, c.drive) << c.name;
#ifndef _WIN32
    // Windows takes the rest of a name as it stands.
    EXPECT_EQ(MapHostName(platform::SystemFileSystem(), drives, c.name).path, c.host) << c.name;
#endif
  }
  // Without a mapping a drive letter is a part of a relative name, and the
  // lookup takes ".." as this system does.
  EXPECT_EQ(MapDrive(DriveMap{}, "C:..\\x").path, "C:..\\x");
}

TEST(DosDrives, WithoutAnyMappingEveryNameStaysAsItIs) {
  DriveMap none;
  for (const char* name : {"C:\\BBS", "d:", "/srv/bbs"}) {
    MappedName mapped = MapDrive(none, name);
    EXPECT_EQ(mapped.path, name);
    EXPECT_TRUE(mapped.status.ok()) << name;
  }
}

}  // namespace
}  // namespace host
