#pragma once
// The page a document is printed on, as the program prints it and as its
// RTF states it, so that a word processor opening the file lays the text out
// on the same page: A4 portrait with 2 cm margins all round.

namespace rtf {

struct PageSetup {
    int widthTwips;
    int heightTwips;
    int marginTwips; // left, right, top and bottom alike
};

// 210 x 297 mm; 2 cm = 1134 twips.
inline constexpr PageSetup A4Page{11906, 16838, 1134};

} // namespace rtf
