MoltnRay's own bulletin, without colour codes. Lines before the first section are comments.

A section starts with a line %%header, %%row or %%footer, optionally followed
by one space and words of mode letters (U, D, C, M), each perhaps with a
period after a colon (UC, M:week; day week month year, lastday lastweek
lastmonth lastyear). A list takes the section of its mode and period, else
of its mode, else the one without letters. The header is written once, the
row once a ranked user, the footer once; every line ends in CR LF.

Fields: {name} {location} (cut or padded to a width), {count} {rank} {users},
{first} {second} (the ranked value and its companion), {uploaded} {downloaded}
{calls} {messages}, {total_uploaded} {total_downloaded} {total_calls}
{total_messages}, {date} {time} or {date:%d.%m.%Y}. {name:14} is 14 wide,
{first:16} right-aligned in 16. {{ and }} are { and }. {give_way:____} is
____, less one character from its right end for each one that the line's
fields write beyond their widths, so the line keeps its width. A period
list's {period} (this week, last month), {since} and {until} (dates, as
{since:%d %b}; until only once the period is complete) and {covers} (what
the list covers, in words, cut or padded to a width) are empty for all time.
%%header U

  .  ____{give_way:____________} __ _·The TOP {count:2} Best Uploaders!·_ __ _______________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   UL Bytes.....   DL Bytes..... |
 -|-------------------------------------------------------------------------|-
%%header C

  .  ____{give_way:____________} __ _·The TOP {count:2} Best Callers!·_ __ _________________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   Calls........   Messages..... |
 -|-------------------------------------------------------------------------|-
%%header M

  .  ____{give_way:____________} __ _·The TOP {count:2} Best Posters!·_ __ _________________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   Messages.....   Calls........ |
 -|-------------------------------------------------------------------------|-
%%header

  .  ____{give_way:____________} __ _·The TOP {count:2} Best Downloaders!·_ __ _____________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   DL Bytes.....   UL Bytes..... |
 -|-------------------------------------------------------------------------|-
%%row
  | {rank:2}. {name:14}  {location:19}{first:16}{second:16} |
%%footer
 -|-------------------------------------------------------------------------|-
  |   Total Ul.Bytes: [{total_uploaded:15}]   Total Dl.Bytes: [{total_downloaded:15}].|
 _|____  Total Calls: [{total_calls:15}]   Total Messages: [{total_messages:15}]!|
 _|__ /__ _                                                               __|_
  `-\__/------------------------------------------------------ MoltnRay © --'

%%header U:day

  .  ____{give_way:____________} __ _·The TOP {count:2} Uploaders Today!·_ __ ______________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   UL Bytes.....   DL Bytes..... |
 -|-------------------------------------------------------------------------|-
%%header U:week

  .  ____{give_way:____________} __ _·The TOP {count:2} Uploaders This Week!·_ __ __________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   UL Bytes.....   DL Bytes..... |
 -|-------------------------------------------------------------------------|-
%%header U:month

  .  ____{give_way:____________} __ _·The TOP {count:2} Uploaders This Month!·_ __ _________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   UL Bytes.....   DL Bytes..... |
 -|-------------------------------------------------------------------------|-
%%header U:year

  .  ____{give_way:____________} __ _·The TOP {count:2} Uploaders This Year!·_ __ __________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   UL Bytes.....   DL Bytes..... |
 -|-------------------------------------------------------------------------|-
%%header U:lastday

  .  ____{give_way:____________} __ _·The TOP {count:2} Uploaders Yesterday!·_ __ __________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   UL Bytes.....   DL Bytes..... |
 -|-------------------------------------------------------------------------|-
%%header U:lastweek

  .  ____{give_way:____________} __ _·The TOP {count:2} Uploaders Last Week!·_ __ __________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   UL Bytes.....   DL Bytes..... |
 -|-------------------------------------------------------------------------|-
%%header U:lastmonth

  .  ____{give_way:____________} __ _·The TOP {count:2} Uploaders Last Month!·_ __ _________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   UL Bytes.....   DL Bytes..... |
 -|-------------------------------------------------------------------------|-
%%header U:lastyear

  .  ____{give_way:____________} __ _·The TOP {count:2} Uploaders Last Year!·_ __ __________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   UL Bytes.....   DL Bytes..... |
 -|-------------------------------------------------------------------------|-
%%header D:day

  .  ____{give_way:____________} __ _·The TOP {count:2} Downloaders Today!·_ __ ____________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   DL Bytes.....   UL Bytes..... |
 -|-------------------------------------------------------------------------|-
%%header D:week

  .  ____{give_way:____________} __ _·The TOP {count:2} Downloaders This Week!·_ __ ________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   DL Bytes.....   UL Bytes..... |
 -|-------------------------------------------------------------------------|-
%%header D:month

  .  ____{give_way:____________} __ _·The TOP {count:2} Downloaders This Month!·_ __ _______  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   DL Bytes.....   UL Bytes..... |
 -|-------------------------------------------------------------------------|-
%%header D:year

  .  ____{give_way:____________} __ _·The TOP {count:2} Downloaders This Year!·_ __ ________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   DL Bytes.....   UL Bytes..... |
 -|-------------------------------------------------------------------------|-
%%header D:lastday

  .  ____{give_way:____________} __ _·The TOP {count:2} Downloaders Yesterday!·_ __ ________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   DL Bytes.....   UL Bytes..... |
 -|-------------------------------------------------------------------------|-
%%header D:lastweek

  .  ____{give_way:____________} __ _·The TOP {count:2} Downloaders Last Week!·_ __ ________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   DL Bytes.....   UL Bytes..... |
 -|-------------------------------------------------------------------------|-
%%header D:lastmonth

  .  ____{give_way:____________} __ _·The TOP {count:2} Downloaders Last Month!·_ __ _______  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   DL Bytes.....   UL Bytes..... |
 -|-------------------------------------------------------------------------|-
%%header D:lastyear

  .  ____{give_way:____________} __ _·The TOP {count:2} Downloaders Last Year!·_ __ ________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   DL Bytes.....   UL Bytes..... |
 -|-------------------------------------------------------------------------|-
%%header C:day

  .  ____{give_way:____________} __ _·The TOP {count:2} Callers Today!·_ __ ________________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   Calls........   Messages..... |
 -|-------------------------------------------------------------------------|-
%%header C:week

  .  ____{give_way:____________} __ _·The TOP {count:2} Callers This Week!·_ __ ____________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   Calls........   Messages..... |
 -|-------------------------------------------------------------------------|-
%%header C:month

  .  ____{give_way:____________} __ _·The TOP {count:2} Callers This Month!·_ __ ___________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   Calls........   Messages..... |
 -|-------------------------------------------------------------------------|-
%%header C:year

  .  ____{give_way:____________} __ _·The TOP {count:2} Callers This Year!·_ __ ____________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   Calls........   Messages..... |
 -|-------------------------------------------------------------------------|-
%%header C:lastday

  .  ____{give_way:____________} __ _·The TOP {count:2} Callers Yesterday!·_ __ ____________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   Calls........   Messages..... |
 -|-------------------------------------------------------------------------|-
%%header C:lastweek

  .  ____{give_way:____________} __ _·The TOP {count:2} Callers Last Week!·_ __ ____________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   Calls........   Messages..... |
 -|-------------------------------------------------------------------------|-
%%header C:lastmonth

  .  ____{give_way:____________} __ _·The TOP {count:2} Callers Last Month!·_ __ ___________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   Calls........   Messages..... |
 -|-------------------------------------------------------------------------|-
%%header C:lastyear

  .  ____{give_way:____________} __ _·The TOP {count:2} Callers Last Year!·_ __ ____________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   Calls........   Messages..... |
 -|-------------------------------------------------------------------------|-
%%header M:day

  .  ____{give_way:____________} __ _·The TOP {count:2} Posters Today!·_ __ ________________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   Messages.....   Calls........ |
 -|-------------------------------------------------------------------------|-
%%header M:week

  .  ____{give_way:____________} __ _·The TOP {count:2} Posters This Week!·_ __ ____________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   Messages.....   Calls........ |
 -|-------------------------------------------------------------------------|-
%%header M:month

  .  ____{give_way:____________} __ _·The TOP {count:2} Posters This Month!·_ __ ___________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   Messages.....   Calls........ |
 -|-------------------------------------------------------------------------|-
%%header M:year

  .  ____{give_way:____________} __ _·The TOP {count:2} Posters This Year!·_ __ ____________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   Messages.....   Calls........ |
 -|-------------------------------------------------------------------------|-
%%header M:lastday

  .  ____{give_way:____________} __ _·The TOP {count:2} Posters Yesterday!·_ __ ____________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   Messages.....   Calls........ |
 -|-------------------------------------------------------------------------|-
%%header M:lastweek

  .  ____{give_way:____________} __ _·The TOP {count:2} Posters Last Week!·_ __ ____________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   Messages.....   Calls........ |
 -|-------------------------------------------------------------------------|-
%%header M:lastmonth

  .  ____{give_way:____________} __ _·The TOP {count:2} Posters Last Month!·_ __ ___________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   Messages.....   Calls........ |
 -|-------------------------------------------------------------------------|-
%%header M:lastyear

  .  ____{give_way:____________} __ _·The TOP {count:2} Posters Last Year!·_ __ ____________  .
 _|__\                                                                   /__|_
  |     Username.....   Location...........   Messages.....   Calls........ |
 -|-------------------------------------------------------------------------|-
%%footer UDCM:day UDCM:week UDCM:month UDCM:year UDCM:lastday UDCM:lastweek UDCM:lastmonth UDCM:lastyear
 -|-------------------------------------------------------------------------|-
  |   Total Ul.Bytes: [{total_uploaded:15}]   Total Dl.Bytes: [{total_downloaded:15}].|
 _|____  Total Calls: [{total_calls:15}]   Total Messages: [{total_messages:15}]!|
 _|__ /__ _                                                               __|_
  `-\__/-- {covers:34} ---------------- MoltnRay © --'

