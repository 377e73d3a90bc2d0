#include "Utilities/StringUtils.h"

#include <gtest/gtest.h>

#include <QString>
#include <QVector>

namespace
{
// The key computed independently with Qt's Unicode tables: compatibility
// decomposition, lower case, then every mark (Mn, Mc, Me) dropped.
std::string oracle(const std::string& text)
{
    const QString lowered =
        QString::fromUtf8(text.c_str()).normalized(QString::NormalizationForm_KD).toLower();
    QVector<uint> kept;
    for (uint c : lowered.toUcs4())
    {
        const QChar::Category category = QChar::category(c);
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining &&
            category != QChar::Mark_Enclosing)
            kept.append(c);
    }
    return QString::fromUcs4(kept.data(), kept.size()).toStdString();
}
} // namespace

TEST(SearchKey, KnownKeys)
{
    struct Case
    {
        const char* text;
        const char* key;
    };
    const Case cases[] = {
        {"\xc3\x89l\xc3\xa8ve", "eleve"},                        // Élève
        {"Stra\xc3\x9f" "e", "stra\xc3\x9f" "e"},                // Straße keeps its sharp s
        {"\xef\xac\x81", "fi"},                                  // the fi ligature
        {"\xe2\x85\xa3", "iv"},                                  // Roman numeral four
        {"Ch\xc3\xa2teau-d'\xc5\x92x", "chateau-d'\xc5\x93x"},    // Château-d'Œx: Œ has no decomposition
        {"", ""},
        {"Sofa 2", "sofa 2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(utilities::searchKey(c.text), c.key);
    }
}

TEST(SearchKey, AgreesWithAnIndependentUnicodeImplementation)
{
    const char* names[] = {
        "\xc3\x89l\xc3\xa8ve",                    // Élève
        "Stra\xc3\x9f" "e",                       // Straße
        "\xef\xac\x81n",                          // ﬁn
        "\xe2\x85\xa3",                           // Ⅳ
        "Canap\xc3\xa9 d'angle",                  // Canapé d'angle
        "Fauteuil Cr\xc3\xa8me",                  // Fauteuil Crème
        "Biblioth\xc3\xa8que",                    // Bibliothèque
        "Gar\xc3\xa7on",                          // Garçon
        "NA\xc3\x8fVE",                           // NAÏVE
        "\xc3\x85ngstr\xc3\xb6m",                 // Ångström
        "\xc3\x98resund",                         // Øresund (no decomposition)
        "K\xc3\xbc" "che",                        // Küche
        "Sch\xc3\xb6ne T\xc3\xbcr",               // Schöne Tür
        "Ma\xc3\xb1" "ana",                       // Mañana
        "Coraz\xc3\xb3n",                         // Corazón
        "\xc5\x81\xc3\xb3\xc5\xbc" "ko",          // Łóżko
        "Krzes\xc5\x82o",                         // Krzesło
        "\xc5\xbdidle",                           // Židle
        "P\xc5\x99\xc3\xad" "born\xc3\xad" " st\xc5\xafl", // Příborní stůl
        "\xc4\xb0stanbul",                        // İstanbul
        "Mas\xc4\xb1",                            // Ması (dotless i)
        "\xc5\x9e" "ezlong",                      // Şezlong
        "Ti\xe1\xba\xbfng Vi\xe1\xbb\x87t",      // Tiếng Việt
        "Ph\xe1\xbb\x9f",                         // Phở
        "\xce\x86\xce\xb8\xce\xae\xce\xbd\xce\xb1", // Αθήνα
        "\xce\xa4\xce\xb1\xce\xb2\xce\xac\xce\xbd\xce\xb9", // Ταβάνι
        "\xd0\x99\xd0\xbe\xd0\xb3\xd1\x83\xd1\x80\xd1\x82", // Йогурт
        "\xd0\x81\xd0\xbb\xd0\xba\xd0\xb0",       // Ёлка
        "\xd0\x9a\xd1\x80\xd0\xb5\xd1\x81\xd0\xbb\xd0\xbe", // Кресло
        "\xef\xbc\xa6\xef\xbd\x95\xef\xbd\x8c\xef\xbd\x8c", // Ｆｕｌｌ (full width)
        "H\xe2\x82\x82O",                         // H₂O
        "m\xc2\xb2",                              // m²
        "\xc2\xbd table",                         // ½ table
        "\xe2\x84\xa2 Brand",                     // ™ Brand
        "\xe2\x84\x83",                           // ℃
        "\xe2\x91\xa0 first",                     // ① first
        "\xef\xac\x80 \xef\xac\x82 \xef\xac\x83", // ﬀ ﬂ ﬃ
        "\xc7\x84" "Z",                           // Ǆ digraph
        "\xc4\xb2sselmeer",                       // Ĳsselmeer
        "\xe3\x82\xac\xe3\x83\xa9\xe3\x82\xb9",   // ガラス (voiced marks)
        "\xef\xbd\xb6\xef\xbe\x9e\xef\xbe\x97\xef\xbd\xbd", // ｶﾞﾗｽ (half width)
        "\xed\x95\x9c\xea\xb5\xad",               // 한국 (Hangul syllables)
        "\xe0\xa4\xb9\xe0\xa4\xbf\xe0\xa4\x82\xe0\xa4\xa6\xe0\xa5\x80", // हिंदी (Mc and Mn marks)
        "\xd9\x83\xd9\x8f\xd8\xb1\xd9\x92\xd8\xb3\xd9\x90\xd9\x8a", // كُرْسِي (harakat)
        "\xd7\xa9\xd6\xb8\xd7\x9c\xd7\x95\xd6\xb9\xd7\x9d", // שָׁלוֹם with points
        "e\xcc\x81t\xc3\xa9",                     // été with one precomposed, one combining
        "a\xe2\x83\x9d",                          // a with an enclosing circle (Me)
        "\xe5\xae\xb6\xe5\x85\xb7",               // 家具
        "Bj\xc3\xb6rk \xc3\x86sir",               // Björk Æsir
        "\xc3\x9eorri",                           // Þorri
        "Caf\xc3\xa9 \xe2\x80\x94 \xe2\x82\xac 12", // Café — € 12
        "\xe2\x80\xa6" "ellipsis",                   // …ellipsis
        "\xc5\xbf" "ofa",                         // ſofa (long s)
        "\xf0\x9d\x90\x80\xf0\x9d\x90\x81",       // mathematical bold AB
        "\xf0\x9f\x8f\xa0 Home",                  // 🏠 Home
        "ROOM 12B",
    };
    static_assert(sizeof(names) / sizeof(names[0]) >= 50, "at least fifty names");
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(utilities::searchKey(name), oracle(name));
    }
}
