MoltnRay's own bulletin, without colour codes. Lines before the first section are comments.

A section starts with a line %%header, %%row or %%footer, optionally followed
by one space and mode letters (U, D, C, M); one without letters serves every
mode that has no section of its own. The header is written once, the row once
a ranked user, the footer once; every line ends in CR LF.

Fields: {name} {location} (cut or padded to a width), {count} {rank} {users},
{first} {second} (the ranked value and its companion), {uploaded} {downloaded}
{calls} {messages}, {total_uploaded} {total_downloaded} {total_calls}
{total_messages}, {date} {time} or {date:%d.%m.%Y}. {name:14} is 14 wide,
{first:16} right-aligned in 16. {{ and }} are { and }. {give_way:____} is
____, less one character from its right end for each one that the line's
fields write beyond their widths, so the line keeps its width.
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
