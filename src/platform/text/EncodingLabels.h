#pragma once
// The labels that name text encodings, read as browsers read them: every label
// of the Encoding Standard's table names one of its encodings ("latin1",
// "iso-8859-1" and "us-ascii" name windows-1252, "gb2312" and "x-gbk" GBK,
// "iso-8859-9" windows-1254, "tis-620" windows-874, "ks_c_5601-1987" EUC-KR,
// which is windows-949), and text in one of them is decoded as browsers decode
// it: Shift_JIS with its extensions, Big5 with HKSCS, GBK as gb18030. A label
// outside the table names no encoding. Feeds (their XML declaration and their
// answer's charset, through XmlParser and TextEncoding) and media tags (the
// code pages uchardet names) read labels here and nowhere else.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The encoding a label names: the label is trimmed of ASCII white space and
// compared without regard to ASCII case. The encoding's name as the standard
// writes it ("windows-1252", "GBK", "EUC-KR", "UTF-8"); none for a label the
// table does not hold.
std::optional<std::string_view> encodingForLabel(std::string_view label);

// Every label of the table (lower case) with the name of the encoding it names,
// sorted by label.
struct EncodingLabel {
    std::string_view label;
    std::string_view encoding;
};
const std::vector<EncodingLabel>& encodingLabels();

// `bytes` in `encoding` (a name encodingForLabel gives) decoded to UTF-8 as
// browsers decode them, through ICU (iconv for ISO-8859-16, which ICU's data
// lacks): bytes that name no character become U+FFFD; the "replacement"
// encoding gives one U+FFFD for any bytes but none. Always valid UTF-8. A
// byte-order mark is decoded as the character it is. None for a name that is
// not the table's.
std::optional<std::string> decodeInEncoding(std::string_view bytes, std::string_view encoding);

// `bytes` decoded in the encoding `label` names; none for a label outside the table.
std::optional<std::string> decodeLabelled(std::string_view bytes, std::string_view label);

}  // namespace platform
