The Dragon's Lair: top uploaders and callers, with the day they were made.
%%header U
@X0E  The Dragon's Lair @X07- the top {count} uploaders
@X08  ------------------------------------------------------------------------
%%header C
@X0E  The Dragon's Lair @X07- the top {count} callers
@X08  ------------------------------------------------------------------------
%%row U
@X0B  {rank:2}. @X0F{name:20} @X07{location:22}@X0A{uploaded:16} @X02bytes
%%row C
@X0B  {rank:2}. @X0F{name:20} @X07{location:22}@X0A{calls:16} @X02calls
%%footer
@X08  ------------------------------------------------------------------------
@X07  {users} users have sent {total_uploaded} bytes in {total_calls} calls.
@X08  Updated {date:%A, %d %B %Y} at {time}.
