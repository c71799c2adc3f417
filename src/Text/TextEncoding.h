#pragma once

// Encodings a text file is recognised in. The values are fixed: they are stored and compared.
enum class TextEncoding {
    Utf8 = 0,     // no mark, some byte >= 0x80, valid UTF-8
    Utf8Bom = 1,  // starts with EF BB BF
    Utf16Le = 2,  // starts with FF FE
    Utf16Be = 3,  // starts with FE FF
    Gbk = 4,      // some byte >= 0x80, not valid UTF-8: code page 936
    Ascii = 5,    // every byte below 0x80, also the empty file
};
