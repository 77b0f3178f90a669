#pragma once
// Lengths in the three units the editor deals in, each a type of its own so
// that one cannot be passed where another is meant:
//   Twips   twentieths of a point, as RTF and the rich-edit control keep
//           indents, spacing and tab stops;
//   Points  whole points, the editor's indents (F, L, R) and the ruler's;
//   Pixels  document pixels, 96 to the inch, the lengths of a QTextFormat
//           (and the ruler strip's pixels, which are the same size).
// An inch is 1440 twips, 72 points and 96 document pixels: a pixel is 15
// twips and a point 4/3 of a pixel.

namespace units {

template <class Derived, class Rep>
class Length {
public:
    constexpr Length() = default;
    constexpr explicit Length(Rep value) : m_value(value) {}
    constexpr Rep value() const { return m_value; }

    friend constexpr bool operator==(Derived a, Derived b) { return a.value() == b.value(); }
    friend constexpr bool operator<(Derived a, Derived b) { return a.value() < b.value(); }
    friend constexpr bool operator>(Derived a, Derived b) { return a.value() > b.value(); }
    friend constexpr bool operator<=(Derived a, Derived b) { return a.value() <= b.value(); }
    friend constexpr bool operator>=(Derived a, Derived b) { return a.value() >= b.value(); }
    friend constexpr Derived operator+(Derived a, Derived b) { return Derived(a.value() + b.value()); }
    friend constexpr Derived operator-(Derived a, Derived b) { return Derived(a.value() - b.value()); }
    friend constexpr Derived operator-(Derived a) { return Derived(-a.value()); }

private:
    Rep m_value{};
};

class Twips : public Length<Twips, int> {
public:
    using Length::Length;
};

class Points : public Length<Points, int> {
public:
    using Length::Length;
};

class Pixels : public Length<Pixels, double> {
public:
    using Length::Length;
};

inline constexpr int TwipsPerPoint = 20;
inline constexpr int TwipsPerPixel = 15;
inline constexpr int PointsPerInch = 72;
inline constexpr int DocumentDpi = 96; // document pixels to the inch

constexpr Pixels toPixels(Twips t) { return Pixels(t.value() / double(TwipsPerPixel)); }
// Rounded to the nearest twip, halves away from zero.
constexpr Twips toTwips(Pixels p)
{
    return Twips(int(p.value() * TwipsPerPixel + (p.value() >= 0 ? 0.5 : -0.5)));
}

constexpr Twips toTwips(Points p) { return Twips(p.value() * TwipsPerPoint); }
// Whole points, cut towards zero as the control's twips / 20 is.
constexpr Points toPoints(Twips t) { return Points(t.value() / TwipsPerPoint); }

// Points and pixels go by way of twips, as the control keeps them.
constexpr Pixels toPixels(Points p) { return toPixels(toTwips(p)); }
constexpr Points toPoints(Pixels p) { return toPoints(toTwips(p)); }

// A pixel column, cut towards zero (the ruler's marker positions).
constexpr int wholePixels(Pixels p) { return int(p.value()); }

} // namespace units
