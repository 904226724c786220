Plain text, for callers whose terminal shows no colours.
%%header
Top {count} users, {date} {time}
%%row
{rank:3}. {name:25} {first:16} {second:16}
%%footer
Totals: {total_uploaded} bytes up, {total_downloaded} down.
