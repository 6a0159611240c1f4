#!/usr/bin/perl
# Writes the tables that the interoperability tests read, with DBD::XBase (Debian's
# libdbd-xbase-perl), a dBASE writer this program shares no code with:
#   Xb3Memo.dbf + Xb3Memo.dbt   dBASE III with memo (version byte 0x83, 512-byte memo blocks
#                               ended by 0x1A 0x1A)
#   Xb4Memo.DBF + XB4MEMO.DBT   dBASE IV with memo (version byte 0x8B, memo blocks starting
#                               FF FF 08 00 and a length); the memo's name differs in case
#                               from the table's, as on a store's disk copied from DOS.
#   XB84MEMO.DBF + XB84MEMO.DBT dBASE IV memo blocks under version byte 0x84 (XBase's
#                               version 4 with a memo).
# Both hold the same rows: every field type, a row of Nulls, a deleted row, a memo longer
# than one block, and text in Windows-1252.
#   perl make_xbase_fixtures.pl [directory]
use strict;
use warnings;
use XBase;

my $dir = shift // '.';
chdir $dir or die "$dir: $!";

my @fields = (
    [ 'NAME',   'C', 24, 0 ],
    [ 'QTY',    'N', 6,  0 ],
    [ 'PRICE',  'N', 10, 2 ],
    [ 'RATE',   'F', 12, 4 ],
    [ 'ACTIVE', 'L', 1,  0 ],
    [ 'SINCE',  'D', 8,  0 ],
    [ 'NOTES',  'M', 10, 0 ],
);

# Windows-1252 bytes, written as escapes so this script stays plain ASCII.
my $longMemo = join '', map { sprintf "Ligne %03d: pi\xe8ce de rechange\r\n", $_ } 1 .. 40;
my @rows = (
    [ "\xc9tag\xe8re \xe0 cl\xe9s", 42, 1234.5, -0.125, 1, 20040302,
      "Premi\xe8re ligne\r\nseconde ligne" ],
    [ undef, undef, undef, undef, undef, undef, undef ],
    [ "  O'Neil \"x\" 50%", -7, 0, 1000, 0, 19991231, $longMemo ],
    [ 'DELETED ROW', 1, 1, 1, 1, 20010101, 'deleted memo' ],
    [ "Derni\xe8re", 999999, -999999.99, 0.0001, undef, 20000229, '' ],
);

sub write_table {
    my ($name, $version, $finalDbf, $finalDbt) = @_;
    unlink "$name.dbf", "$name.dbt", "$finalDbf", "$finalDbt";
    my $table = XBase->create(
        name           => "$name",
        version        => $version,
        field_names    => [ map { $_->[0] } @fields ],
        field_types    => [ map { $_->[1] } @fields ],
        field_lengths  => [ map { $_->[2] } @fields ],
        field_decimals => [ map { $_->[3] } @fields ],
    ) or die XBase->errstr;
    for my $i (0 .. $#rows) {
        $table->set_record($i, @{ $rows[$i] }) or die $table->errstr;
    }
    $table->delete_record(3) or die $table->errstr;
    $table->close or die $table->errstr;
    rename "$name.dbf", "$finalDbf" or die "$finalDbf: $!";
    rename "$name.dbt", "$finalDbt" or die "$finalDbt: $!";
}

write_table('xb3memo', 3,    'Xb3Memo.dbf', 'Xb3Memo.dbt');
write_table('xb4memo', 0x8B, 'Xb4Memo.DBF', 'XB4MEMO.DBT');
write_table('xb84memo', 4, 'XB84MEMO.DBF', 'XB84MEMO.DBT');
