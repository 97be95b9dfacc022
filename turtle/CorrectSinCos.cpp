// Cosine and sine of x radians, each the double nearest the true value (correctly rounded), so
// that every compiler, C library and target draws the same turns: the C libraries' own sin and
// cos round some angles otherwise (glibc about one in 400 typed angles, WebAssembly's more).
// Pure double arithmetic without fused multiply-adds (the build turns contraction off); the
// argument is reduced exactly, by 2/pi to 1408 bits where it is large.

#include "turtle/CorrectSinCos.h"

#include "platform/StdGaps.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// 2/pi in binary: bit 1 (2^-1) is the top bit of the first word.
inline constexpr std::array<std::uint32_t, 44> kTwoOverPiBits = {
    0xA2F9836Eu, 0x4E441529u, 0xFC2757D1u, 0xF534DDC0u, 0xDB629599u, 0x3C439041u, 0xFE5163ABu,
    0xDEBBC561u, 0xB7246E3Au, 0x424DD2E0u, 0x06492EEAu, 0x09D1921Cu, 0xFE1DEB1Cu, 0xB129A73Eu,
    0xE88235F5u, 0x2EBB4484u, 0xE99C7026u, 0xB45F7E41u, 0x3991D639u, 0x835339F4u, 0x9C845F8Bu,
    0xBDF9283Bu, 0x1FF897FFu, 0xDE05980Fu, 0xEF2F118Bu, 0x5A0A6D1Fu, 0x6D367ECFu, 0x27CB09B7u,
    0x4F463F66u, 0x9E5FEA2Du, 0x7527BAC7u, 0xEBE5F17Bu, 0x3D0739F7u, 0x8A5292EAu, 0x6BFB5FB1u,
    0x1F8D5D08u, 0x56033046u, 0xFC7B6BABu, 0xF0CFBC20u, 0x9AF4361Du, 0xA9E39161u, 0x5EE61B08u,
    0x6599855Fu, 0x14A06840u,
};
inline constexpr double kHalfPiHigh = 1.5707963267948966;
inline constexpr double kHalfPiLow = 6.123233995736766e-17;
// sin and cos of k / 64 for k = 0 ... 51 as double-double (high, low).
inline constexpr std::array<std::array<double, 4>, 52> kSinCosTable = { {
    { 0.0, 0.0, 1.0, 0.0 },
    { 0.015624364224883372, -1.2650937552759816e-19, 0.9998779321710066, 3.216122229972341e-17 },
    { 0.03124491398532608, -1.562781562225433e-18, 0.9995117584851364, -3.418806487972947e-17 },
    { 0.04685783574813424, -2.3419368365610254e-18, 0.9989015683384429, -2.1425557800399754e-17 },
    { 0.0624593178423802, -2.040259504585711e-18, 0.9980475107000991, 3.3232291674141346e-17 },
    { 0.07804555138996731, -5.449443782005793e-18, 0.9969497940760287, -1.2467075728553626e-17 },
    { 0.09361273123551289, 1.4628632005878733e-18, 0.9956086864580017, 3.312922430932991e-17 },
    { 0.10915705687532236, 6.6284699502736666e-18, 0.9940245152582091, 1.3287985046260087e-17 },
    { 0.12467473338522769, -2.925947496057858e-18, 0.992197667229329, 4.754870575189364e-17 },
    { 0.1401619723470637, -9.946847113883478e-18, 0.9901285883701071, -4.589906353553811e-18 },
    { 0.15561499277355603, 8.886053372342288e-18, 0.9878177838164719, 4.91917302237681e-17 },
    { 0.17103002203139503, -9.954774726452923e-18, 0.9852658177182139, -4.925721262944555e-17 },
    { 0.18640329676226988, 2.3493796901281573e-18, 0.9824733131012553, -3.919920375420088e-17 },
    { 0.2017310638016388, 5.587232815460113e-18, 0.9794409517155483, 1.3108769521526758e-17 },
    { 0.21700958109501015, 1.1170071073364376e-17, 0.9761694738686353, -7.850690609285027e-18 },
    { 0.23223511861151147, -8.318080852687206e-18, 0.9726596782449127, 2.3920264546490165e-17 },
    { 0.24740395925452294, -7.53102495590706e-18, 0.9689124217106447, 5.071436662403936e-17 },
    { 0.2625123997691533, -2.2534597527902125e-17, 0.964928619104771, -3.0345542681018625e-18 },
    { 0.2775567516463363, 1.7674070262791822e-17, 0.9607092430155619, -2.807827063516729e-17 },
    { 0.29253334202332754, 7.516944930327352e-18, 0.9562553235431753, -3.148450868841629e-17 },
    { 0.30743851458038085, 1.1004366442765296e-19, 0.9515679480481722, -3.8614834675674123e-17 },
    { 0.3222686304333866, 2.093773358126606e-17, 0.9466482608860534, -3.911683334934152e-17 },
    { 0.33702006902225307, 1.0312279860787216e-17, 0.9414974631278811, -4.8523830236797095e-18 },
    { 0.3516892289948141, -2.5616208736069942e-17, 0.9361168122670553, -5.2350302039683216e-17 },
    { 0.36627252908604757, -9.938814562106524e-18, 0.9305076219123143, 4.488760003328074e-18 },
    { 0.38076640899239017, 2.1372528646211374e-17, 0.924671261467036, 5.5444125388034563e-17 },
    { 0.39516733024093426, -1.9613487871414228e-17, 0.9186091557949183, -4.0564150104514996e-17 },
    { 0.40947177705329507, -5.679403000091266e-18, 0.9123227848721178, 2.6349040211413332e-17 },
    { 0.42367625720393803, -2.331800700068871e-17, 0.9058136834259364, 4.2864666490805214e-17 },
    { 0.4377773028727551, 7.64345629962023e-18, 0.8990834405601384, 9.076951775075616e-18 },
    { 0.4517714714916838, -8.234073942098903e-18, 0.8921336993669944, 2.3160655211380166e-17 },
    { 0.46565534658516017, 1.459870391051426e-17, 0.8849661565261433, -7.690557775987357e-18 },
    { 0.479425538604203, -5.103969860556013e-18, 0.8775825618903728, -4.2623149864279997e-17 },
    { 0.49307868575392305, 5.605083973871755e-18, 0.8699847180584174, 1.657385110740923e-17 },
    { 0.5066114548142574, -3.269413423618168e-17, 0.8621744799348805, 4.4132427578105805e-18 },
    { 0.520020541953727, -3.983266745698455e-17, 0.8541537542773854, 5.420565102675286e-18 },
    { 0.5333026735360201, 5.129318115032044e-17, 0.8459244992310679, 1.549506647350329e-17 },
    { 0.5464546069192036, 8.399754840929507e-18, 0.8374887238505236, 4.3337026043948396e-17 },
    { 0.5594731312473669, 1.575565514488728e-17, 0.8288484876093257, 1.1163935406617444e-17 },
    { 0.5723550682345072, 2.6575872357215316e-17, 0.820005899897234, -3.912431748209128e-17 },
    { 0.5850972729404622, -5.4883972461161805e-17, 0.8109631195052179, -3.091333486122179e-17 },
    { 0.5976966345387015, 5.450323593054385e-17, 0.8017223540984184, 4.0134533311087014e-17 },
    { 0.6101500770757914, -1.479826990758988e-17, 0.7922858596771786, -2.9049779312834576e-17 },
    { 0.6224545602223437, -6.049035765709707e-18, 0.7826559400262728, -1.474071641211487e-17 },
    { 0.6346070800152693, -3.4568582392624965e-17, 0.7728349461524715, 4.231014921891023e-17 },
    { 0.6466046695911524, 4.567647714393289e-19, 0.7628252757105762, 1.6672995021546628e-17 },
    { 0.6584443999105676, -3.7736386700306717e-17, 0.7526293724180665, -1.2970993013150526e-17 },
    { 0.6701233804731629, 6.183536725574959e-18, 0.7422497254585013, -1.2339303604869521e-17 },
    { 0.6816387600233341, 4.410467313197903e-17, 0.7316888688738209, -1.0475824306512768e-17 },
    { 0.692987727246318, -5.3543290798909455e-17, 0.7209493809456964, 3.494986701478816e-17 },
    { 0.7041675114545337, -3.94095700584825e-17, 0.7100338835660797, 1.505272211891291e-17 },
    { 0.7151753832640076, -1.466099578328228e-17, 0.6989450415971057, -5.5261332036460915e-18 },
} };
inline constexpr double kHalfPi1 = 1.5707963267341256;
inline constexpr double kHalfPi2 = 6.077100506303966e-11;
inline constexpr double kHalfPi3 = 2.0222662487959506e-21;
inline constexpr double kHalfPi3Tail = 1.0085854035872483e-37;
inline constexpr double kTwoOverPi = 0.6366197723675814;

template<class To, class From> To bits(const From& f)
{
    return zoz::bit_cast<To>(f);
}

// A double-double: hi + lo with |lo| at most half an ulp of hi.
struct DD
{
    double hi;
    double lo;
};

DD quickTwoSum(double a, double b)
{
    const double s = a + b;
    return { s, b - (s - a) };
}

DD twoSum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    return { s, (a - (s - bb)) + (b - bb) };
}

// Splits a into two halves of 26 bits so that their products are exact (no fused multiply-add).
void split(double a, double& high, double& low)
{
    constexpr double kSplitter = 134217729.0; // 2^27 + 1
    const double t = kSplitter * a;
    high = t - (t - a);
    low = a - high;
}

DD twoProduct(double a, double b)
{
    const double p = a * b;
    double ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    return { p, ((ah * bh - p) + ah * bl + al * bh) + al * bl };
}

DD add(DD a, DD b)
{
    DD s = twoSum(a.hi, b.hi);
    DD t = twoSum(a.lo, b.lo);
    s.lo += t.hi;
    s = quickTwoSum(s.hi, s.lo);
    s.lo += t.lo;
    return quickTwoSum(s.hi, s.lo);
}

DD mul(DD a, DD b)
{
    DD p = twoProduct(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return quickTwoSum(p.hi, p.lo);
}

// a / b for a whole number b of at most 53 bits.
DD divide(DD a, double b)
{
    const double q1 = a.hi / b;
    const DD p = twoProduct(q1, b);
    const double r = (((a.hi - p.hi) - p.lo) + a.lo) / b;
    return quickTwoSum(q1, r);
}

// The table's word i (0 from the first), 0 outside it.
std::uint32_t twoOverPiWord(int i)
{
    return i >= 0 && i < static_cast<int>(kTwoOverPiBits.size())
        ? kTwoOverPiBits[static_cast<std::size_t>(i)]
        : 0u;
}

// 32 bits of 2/pi from bit `first` on (bit 1 is 2^-1); bits before 1 and past the table are 0.
std::uint32_t twoOverPiBits(int first)
{
    // Bit b lives in word (b - 1) / 32 at shift 31 - (b - 1) % 32; floor division for b < 1.
    const int offset = first - 1;
    const int word = offset >= 0 ? offset / 32 : -((-offset + 31) / 32);
    const int shift = offset - 32 * word; // 0 ... 31
    const std::uint64_t pair
        = (std::uint64_t { twoOverPiWord(word) } << 32) | twoOverPiWord(word + 1);
    return static_cast<std::uint32_t>(pair >> (32 - shift));
}

// x = q * pi/2 + t for pi/4 < x < 2^19, by pi/2 in four parts of which k times the first two
// are exact; the rest is within 2^-150 of t. nullopt when t lies so close to 0 that this is not
// enough (the exact reduction below then takes over).
bool reduceMedium(double x, int& q, DD& t)
{
    const double kf = static_cast<double>(static_cast<int>(x * kTwoOverPi + 0.5));
    const double r1 = x - kf * kHalfPi1; // exact: kf * kHalfPi1 has at most 53 bits, Sterbenz
    const DD a = twoSum(r1, -(kf * kHalfPi2)); // kf * kHalfPi2 is exact
    const DD b = twoProduct(kf, kHalfPi3);
    t = add(a, DD { -b.hi, -b.lo - kf * kHalfPi3Tail });
    q = static_cast<int>(kf) & 3;
    return std::fabs(t.hi) >= 0x1p-40;
}

// x = q * pi/2 + t, |t| <= pi/4, for |x| > pi/4; t as a double-double, q modulo 4.
DD reduce(double x, int& q)
{
    const std::uint64_t b = bits<std::uint64_t>(x);
    const int biased = static_cast<int>((b >> 52) & 0x7FF);
    const std::uint64_t m = (b & ((std::uint64_t { 1 } << 52) - 1)) | (std::uint64_t { 1 } << 52);
    const int e = biased - 1075; // |x| = m * 2^e
    constexpr int kF = 256; // fraction bits of the product
    constexpr int kLimbs = (kF + 2 + 31) / 32 + 1; // T's limbs, 32 bits each, least first
    // T = floor(2/pi * 2^(e+F)) mod 2^(F+2): bits e-1 ... e+F of 2/pi.
    std::array<std::uint32_t, kLimbs> t {};
    for (int limb = 0; limb < kLimbs; ++limb) {
        // limb 0 holds the bits of weight 2^0 ... 2^31, i.e. bits e+F-31 ... e+F of 2/pi.
        t[static_cast<std::size_t>(limb)] = twoOverPiBits(e + kF - 31 - 32 * limb);
    }
    // P = m * T, kept to F + 2 bits (and the limbs above them dropped).
    std::array<std::uint32_t, kLimbs + 2> p {};
    const std::uint32_t m0 = static_cast<std::uint32_t>(m);
    const std::uint32_t m1 = static_cast<std::uint32_t>(m >> 32);
    for (int limb = 0; limb < kLimbs; ++limb) {
        std::uint64_t carry = 0;
        const std::uint64_t a0 = std::uint64_t { t[static_cast<std::size_t>(limb)] } * m0;
        const std::uint64_t a1 = std::uint64_t { t[static_cast<std::size_t>(limb)] } * m1;
        std::uint64_t s = std::uint64_t { p[static_cast<std::size_t>(limb)] } + (a0 & 0xFFFFFFFFu);
        p[static_cast<std::size_t>(limb)] = static_cast<std::uint32_t>(s);
        carry = s >> 32;
        s = std::uint64_t { p[static_cast<std::size_t>(limb + 1)] } + (a0 >> 32)
            + (a1 & 0xFFFFFFFFu) + carry;
        p[static_cast<std::size_t>(limb + 1)] = static_cast<std::uint32_t>(s);
        carry = s >> 32;
        s = std::uint64_t { p[static_cast<std::size_t>(limb + 2)] } + (a1 >> 32) + carry;
        p[static_cast<std::size_t>(limb + 2)] = static_cast<std::uint32_t>(s);
        for (int up = limb + 3; (s >> 32) != 0 && up < kLimbs + 2; ++up) {
            s = std::uint64_t { p[static_cast<std::size_t>(up)] } + (s >> 32);
            p[static_cast<std::size_t>(up)] = static_cast<std::uint32_t>(s);
        }
    }
    // Bits 0 ... F-1 are the fraction, bits F and F+1 the quadrant. F is a multiple of 32.
    constexpr int kFractionLimbs = kF / 32;
    q = static_cast<int>(p[kFractionLimbs] & 3u);
    std::array<std::uint32_t, kFractionLimbs> f {};
    for (int i = 0; i < kFractionLimbs; ++i) {
        f[static_cast<std::size_t>(i)] = p[static_cast<std::size_t>(i)];
    }
    bool negative = false;
    if ((f[kFractionLimbs - 1] & 0x80000000u) != 0) {
        // At least a half: take 1 - f, a negative turn towards the next quadrant.
        negative = true;
        q = (q + 1) & 3;
        std::uint64_t borrow = 0;
        for (int i = 0; i < kFractionLimbs; ++i) {
            const std::uint64_t d = (std::uint64_t { 0 } - f[static_cast<std::size_t>(i)]) - borrow;
            f[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(d);
            borrow = (d >> 32) != 0 ? 1 : 0;
        }
    }
    // The fraction's leading 106 bits as hi + lo.
    int top = kFractionLimbs - 1;
    while (top >= 0 && f[static_cast<std::size_t>(top)] == 0) {
        --top;
    }
    if (top < 0) {
        return { 0.0, 0.0 }; // cannot happen for a double: no double is a multiple of pi/2
    }
    // The 106 bits from the leading one on, from the three limbs that hold them.
    const int lead = 31 - std::countl_zero(f[static_cast<std::size_t>(top)]);
    const int leadBit = 32 * top + lead; // position of the leading one in f
    auto limb
        = [&](int i) -> std::uint64_t { return i >= 0 ? f[static_cast<std::size_t>(i)] : 0u; };
    // 128 bits with the leading one at the top.
    const std::uint64_t w0 = (limb(top) << 32) | limb(top - 1);
    const std::uint64_t w1 = (limb(top - 2) << 32) | limb(top - 3);
    const int s = 63 - (lead + 32); // left shift that brings the leading one to bit 63
    const std::uint64_t upper = s == 0 ? w0 : (w0 << s) | (w1 >> (64 - s));
    const std::uint64_t lower
        = s == 0 ? w1 : (w1 << s) | (((limb(top - 4) << 32) | limb(top - 5)) >> (64 - s));
    const std::uint64_t high = upper >> 11; // 53 bits
    const std::uint64_t low = ((upper & 0x7FFu) << 42) | (lower >> 22); // the next 53
    // f = high * 2^(leadBit - 52 - F) + low * 2^(leadBit - 105 - F) + ...
    const double fh = std::ldexp(static_cast<double>(high), leadBit - 52 - kF);
    const double fl = std::ldexp(static_cast<double>(low), leadBit - 105 - kF);
    DD frac = quickTwoSum(fh, fl);
    if (negative) {
        frac = { -frac.hi, -frac.lo };
    }
    return mul(frac, DD { kHalfPiHigh, kHalfPiLow });
}

// sin and cos of t = th + tl, |t| <= pi/4 (a little more), as double-doubles, to about 2^-65
// of the result: sin and cos of the nearest k/64 from a table, the rest y by short polynomials.
void quickSinCos(DD t, DD& s, DD& c)
{
    const bool negative = t.hi < 0;
    const double th = negative ? -t.hi : t.hi;
    const double tl = negative ? -t.lo : t.lo;
    const int k = static_cast<int>(th * 64 + 0.5);
    const double a = k / 64.0;
    const DD y = quickTwoSum(th - a, tl); // th - a is exact
    const double z = y.hi * y.hi;
    // sin y = y + y * P(z), cos y = 1 + Q(z); their remainders lie below 2^-100.
    const double P = z * (-1.0 / 6 + z * (1.0 / 120 + z * (-1.0 / 5040 + z * (1.0 / 362880))));
    const double Q
        = z * (-0.5 + z * (1.0 / 24 + z * (-1.0 / 720 + z * (1.0 / 40320 + z * (-1.0 / 3628800)))));
    const auto& row = kSinCosTable[static_cast<std::size_t>(k)];
    const double sh = row[0], sl = row[1], ch = row[2], cl = row[3];
    const double yp = y.hi * P;
    // sin(a + y) = sin a + cos a * y + sin a * Q + cos a * y * P
    const DD ps = twoProduct(ch, y.hi);
    const DD rs = twoSum(sh, ps.hi);
    const double ls = rs.lo + (ps.lo + ch * y.lo + cl * y.hi + sl + sh * Q + ch * yp);
    // cos(a + y) = cos a - sin a * y + cos a * Q - sin a * y * P
    const DD pc = twoProduct(-sh, y.hi);
    const DD rc = twoSum(ch, pc.hi);
    const double lc = rc.lo + (pc.lo - sh * y.lo - sl * y.hi + cl + ch * Q - sh * yp);
    const DD sinv = quickTwoSum(rs.hi, ls);
    s = negative ? DD { -sinv.hi, -sinv.lo } : sinv;
    c = quickTwoSum(rc.hi, lc);
}

// sin and cos of t in double-double to about 2^-100: the table's k/64 and the series of the
// rest y (|y| <= 1/128) to y^15, whose remainder lies below 2^-120.
void accurateSinCos(DD t, DD& s, DD& c)
{
    const bool negative = t.hi < 0;
    const DD at = negative ? DD { -t.hi, -t.lo } : t;
    const int k = static_cast<int>(at.hi * 64 + 0.5);
    const DD y = quickTwoSum(at.hi - k / 64.0, at.lo);
    const DD y2 = mul(y, y);
    // sin y = y (1 - y^2/(2*3) (1 - y^2/(4*5) (1 - ...))), cos y = 1 - y^2/(1*2) (1 - ...),
    // from the innermost factor out, each division by a whole number exact to double-double.
    const DD one { 1.0, 0.0 };
    DD u = one;
    for (int n = 15; n >= 3; n -= 2) {
        const DD term = divide(mul(y2, u), (n - 1.0) * n);
        u = add(one, DD { -term.hi, -term.lo });
    }
    const DD siny = mul(y, u);
    DD v = one;
    for (int n = 16; n >= 2; n -= 2) {
        const DD term = divide(mul(y2, v), (n - 1.0) * n);
        v = add(one, DD { -term.hi, -term.lo });
    }
    const DD cosy = v;
    const auto& row = kSinCosTable[static_cast<std::size_t>(k)];
    const DD sa { row[0], row[1] };
    const DD ca { row[2], row[3] };
    const DD sinv = add(mul(sa, cosy), mul(ca, siny));
    c = add(mul(ca, cosy), mul(DD { -sa.hi, -sa.lo }, siny));
    s = negative ? DD { -sinv.hi, -sinv.lo } : sinv;
}

// Whether rounding hi + lo to the nearest double gives hi whatever the error up to err.
bool roundsSurely(DD v, double err)
{
    const double hi = std::fabs(v.hi);
    const double lo = v.hi < 0 ? -v.lo : v.lo;
    const std::uint64_t b = bits<std::uint64_t>(hi);
    const double up = bits<double>(b + 1) - hi;
    const double down
        = (b & ((std::uint64_t { 1 } << 52) - 1)) == 0 && b != 0 ? hi - bits<double>(b - 1) : up;
    return lo >= 0 ? lo + err < up / 2 : -lo + err < down / 2;
}

} // namespace

CorrectSinCos correctSinCos(double x)
{
    if (!std::isfinite(x)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return { nan, nan };
    }
    const double ax = std::fabs(x);
    if (ax < 0x1p-27) {
        // sin x = x - x^3/6 and cos x = 1 - x^2/2 round to x and 1, except sin of a subnormal
        // ... which is x as well.
        return { 1.0, x };
    }
    // sin(-x) = -sin x, cos(-x) = cos x: the work is done for |x|.
    int q = 0;
    DD t { ax, 0.0 };
    if (ax > 0.78539816339744828) { // the largest double below pi/4
        if (ax >= 0x1p19 || !reduceMedium(ax, q, t)) {
            t = reduce(ax, q);
        }
    }
    DD s, c;
    quickSinCos(t, s, c);
    constexpr double kQuickError = 0x1p-64;
    if (!roundsSurely(s, std::fabs(s.hi) * kQuickError)
        || !roundsSurely(c, std::fabs(c.hi) * kQuickError)) {
        // Rarely (about one call in 200) the quick result lies too near a rounding boundary; the
        // accurate one decides then. Where even it could not (no such angle is known: it would
        // lie within 2^-98 of a boundary), its nearest double is taken.
        accurateSinCos(t, s, c);
    }
    double sinv = 0, cosv = 0;
    switch (q) {
    case 0:
        cosv = c.hi;
        sinv = s.hi;
        break;
    case 1:
        cosv = -s.hi;
        sinv = c.hi;
        break;
    case 2:
        cosv = -c.hi;
        sinv = -s.hi;
        break;
    default:
        cosv = s.hi;
        sinv = -c.hi;
        break;
    }
    return { cosv, x < 0 ? -sinv : sinv };
}
