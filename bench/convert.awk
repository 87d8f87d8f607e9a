# Conversion only, for comparison: splits lines on commas and rewrites the markers the way
# mirelta does (day separator and header, paragraph anchors), nothing else.
BEGIN { FS = ","; RS = "\r\n"; ORS = "\r\n" }
{
    for (i = 1; i <= NF; i++) {
        f = $i
        if (date) {
            y = substr(f, 1, 4); m = substr(f, 5, 2); d = substr(f, 7, 2); w = substr(f, length(f) - 1)
            print " "; print "<hr>"
            print "<h4><a name=\"" y "-" m "-" d "\">" y "\x94\x4e" m "\x8c\x8e" d "\x93\xfa</a>\x81\x69" w "\x81\x6a</h4>"
            n = 1; date = 0
        } else if (f == "<date>") {
            date = 1
        } else if (f == "<par>") {
            print "<p><a href=\"" y m "_1.html#" d "-" n "\" name=\"" d "-" n "\">*</a>"; n++
        } else {
            print f
        }
    }
}
