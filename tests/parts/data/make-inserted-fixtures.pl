#!/usr/bin/perl
# Lays out the fixtures inserted-leaf, inserted-random and inserted-ascending: a STOCK.DBF written
# with the Perl XBase module, and a STOCK.NTX built the way a program that keeps the index up to
# date builds it, one key at a time as records are added. Pages fill in place: a key goes into the
# next free item and only the page's table of item offsets is reordered, a full page splits in two,
# and a split root moves to the end of the file. Freed items keep their old bytes. Nothing here
# shares code with the program; the search and the index reader are checked against these files.
#
#   perl make-inserted-fixtures.pl <data folder>
use strict;
use warnings;
use XBase;

my $pageSize = 1024;
my $keyLength = 15;
my $itemSize = $keyLength + 8;
my $maxKeys = 38;
my $firstItem = 2 + 2 * ($maxKeys + 1);

# Pages in memory: { offsets => [39 byte offsets], items => { offset => [child, record, key] }, count }.
my @pages;    # by page number (file offset / 1024); page 0 is the header
my $root;

sub newPage {
    my $number = scalar @pages;
    $number = 1 if $number == 0;
    my %items = map { ($firstItem + $itemSize * $_) => [0, 0, ' ' x $keyLength] } 0 .. $maxKeys;
    $pages[$number] = { offsets => [map { $firstItem + $itemSize * $_ } 0 .. $maxKeys], items => \%items, count => 0 };
    return $number;
}

sub item { my ($page, $i) = @_; return $page->{items}{ $page->{offsets}[$i] }; }

sub before {
    my ($keyA, $recordA, $keyB, $recordB) = @_;
    return $keyA lt $keyB || ($keyA eq $keyB && $recordA < $recordB);
}

# Puts an item at logical position $at in the next free item of the page.
sub putItem {
    my ($page, $at, $item) = @_;
    my $offsets = $page->{offsets};
    my $free = splice @$offsets, $page->{count} + 1, 1;
    splice @$offsets, $at, 0, $free;
    $page->{items}{$free} = [@$item];
    $page->{count}++;
}

# Splits a full page: the lower half stays in place (its offset table rebuilt around the items it
# keeps), the upper half goes to a new page. Returns the middle item, whose child is the page.
sub splitPage {
    my ($number) = @_;
    my $page = $pages[$number];
    my $count = $page->{count};
    my $half = int($count / 2);
    my @logical = map { $page->{offsets}[$_] } 0 .. $count;    # keys and the rightmost item
    my $upper = newPage();
    my $upperPage = $pages[$upper];
    for my $i ($half + 1 .. $count - 1) {
        putItem($upperPage, $i - $half - 1, $page->{items}{ $logical[$i] });
    }
    $upperPage->{items}{ $upperPage->{offsets}[$upperPage->{count}] }[0] = $page->{items}{ $logical[$count] }[0];
    my @middle = @{ $page->{items}{ $logical[$half] } };
    # The lower page keeps items 0 .. half-1; its rightmost item takes the middle key's child.
    my @kept = @logical[0 .. $half - 1];
    my %used = map { $_ => 1 } @kept;
    my @free = grep { !$used{$_} } @{ $page->{offsets} };
    my $rightmost = $logical[$half];
    @free = grep { $_ != $rightmost } @free;
    $page->{offsets} = [@kept, $rightmost, @free];
    $page->{items}{$rightmost} = [$middle[0], 0, $page->{items}{$rightmost}[2]];
    $page->{count} = $half;
    return ([$number, $middle[1], $middle[2]], $upper);
}

# Inserts below page $number; returns a split (middle item, upper page) for the parent, or nothing.
sub insertBelow {
    my ($number, $key, $record) = @_;
    my $page = $pages[$number];
    my $at = 0;
    $at++ while $at < $page->{count} && !before($key, $record, item($page, $at)->[2], item($page, $at)->[1]);
    my $child = item($page, $at)->[0];
    if ($child == 0) {
        putItem($page, $at, [0, $record, $key]);
    } else {
        my ($middle, $upper) = insertBelow($child / $pageSize, $key, $record);
        return () unless $middle;
        $middle->[0] *= $pageSize;
        putItem($page, $at, $middle);
        item($page, $at + 1)->[0] = $upper * $pageSize;
    }
    return $page->{count} > $maxKeys - 1 ? splitPage($number) : ();
}

sub insert {
    my ($key, $record) = @_;
    my ($middle, $upper) = insertBelow($root, $key, $record);
    return unless $middle;
    my $newRoot = newPage();
    $middle->[0] *= $pageSize;
    putItem($pages[$newRoot], 0, $middle);
    item($pages[$newRoot], 1)->[0] = $upper * $pageSize;
    $root = $newRoot;
}

sub writeIndex {
    my ($path) = @_;
    open my $out, '>:raw', $path or die "$path: $!";
    my $header = pack('vvVVvvvvvA256c', 6, 1, $root * $pageSize, 0, $itemSize, $keyLength, 0, $maxKeys,
                      $maxKeys / 2, 'NUMERO', 0);
    print $out $header . ("\0" x ($pageSize - length $header));
    for my $number (1 .. $#pages) {
        my $page = $pages[$number];
        my $bytes = pack('v', $page->{count}) . pack('v*', @{ $page->{offsets} });
        for my $offset (sort { $a <=> $b } keys %{ $page->{items} }) {
            my ($child, $recordNumber, $key) = @{ $page->{items}{$offset} };
            substr($bytes, $offset, $itemSize) = pack('VVa15', $child, $recordNumber, $key);
        }
        $bytes .= "\0" x ($pageSize - length $bytes);
        print $out substr($bytes, 0, $pageSize);
    }
    close $out or die "$path: $!";
}

# The fixed record layout of the store's parts file: 206 bytes with the deletion flag.
my @fields = (
    [MAGASIN => 'C', 2, 0], [NUMERO => 'C', 15, 0], [DESC => 'C', 30, 0], [DESC2 => 'C', 30, 0],
    [PRIX1 => 'N', 9, 2], [PRIX2 => 'N', 9, 2], [PRIX3 => 'N', 9, 2], [PRIX4 => 'N', 9, 2],
    [COUTANT => 'N', 10, 2], [RESERVE => 'C', 77, 0], [FAMILLE => 'C', 5, 0],
);

sub writeStock {
    my ($folder, $parts, $order) = @_;
    mkdir $folder;
    unlink "$folder/STOCK.DBF", "$folder/STOCK.NTX";
    my $table = XBase->create(name => "$folder/STOCK.dbf",
        field_names => [map { $_->[0] } @fields], field_types => [map { $_->[1] } @fields],
        field_lengths => [map { $_->[2] } @fields], field_decimals => [map { $_->[3] } @fields])
        or die XBase->errstr;
    my $n = 0;
    for my $part (@$parts) {
        my ($number, $description, $cost, $family, $deleted) = @$part;
        $table->set_record($n, '01', $number, $description, '', map({ sprintf('%.2f', $cost * $_) } 1.4, 1.3, 1.2, 1.1),
                           $cost, '', $family) or die $table->errstr;
        $table->delete_record($n) if $deleted;
        $n++;
    }
    $table->close;
    rename "$folder/STOCK.dbf", "$folder/STOCK.DBF" or die "$folder: $!";
    @pages = ();
    $root = newPage();
    for my $i (@$order) {
        my $number = $parts->[$i][0];
        insert(substr($number . (' ' x $keyLength), 0, $keyLength), $i + 1);
    }
    writeIndex("$folder/STOCK.NTX");
}

my $data = shift @ARGV or die "usage: $0 <data folder>\n";
srand(20041);

# A single page filled out of order: its offset table is a permutation.
my @leaf = (
    ['KAB-77', 'ROTULE', 21.4, 'SUSP'], ['AB12', 'DISQUE DE FREIN', 40, 'FREIN'],
    ['AB123', 'PLAQUETTES AV', 12.5, 'FR'], ['XAB12', 'RETROVISEUR G', 75.25, 'CARR'],
    ['AB1234567890123', 'NUMERO DE QUINZE', 1, 'MOT'], ['ab12', 'STOCKE EN MINUSCULES', 3, 'SUSP'],
    ['0042', 'FILTRE A HUILE', 8.99, 'FILT', 1], ['AB124', 'ETRIER ARRIERE', 99, ' F  '],
    ['AB12', 'DISQUE DE FREIN BIS', 41, 'FREIN'], ['ZZ9', 'DERNIER', 0.5, ''],
);
writeStock("$data/inserted-leaf", \@leaf, [0 .. $#leaf]);

# Many pages: records added in random order of their numbers, some deleted, some numbers twice.
my @brands = qw(VEL TOR KAB MIR ZAN PEL ORV SUD);
my @families = ('FREIN', 'FILT', 'ELEC', 'SUSP', 'MOT', 'E', '');
my @many;
for my $i (0 .. 2399) {
    my $number = $brands[int(rand @brands)] . sprintf('%06d', int(rand 1_000_000));
    $number = $many[$i - 1][0] if $i % 211 == 5;
    push @many, [$number, "PIECE $i", int(rand 50000) / 100 + 1, $families[$i % @families], $i % 97 == 3];
}
writeStock("$data/inserted-random", \@many, [0 .. $#many]);

# Records added in ascending order of their numbers: every split leaves a half-full page behind.
my @ascending = map { [sprintf('SUD-%05d', $_ * 7), "PIECE $_", 10 + $_ / 100, 'MOT'] } 0 .. 799;
writeStock("$data/inserted-ascending", \@ascending, [0 .. $#ascending]);
