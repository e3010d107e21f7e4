/*
 * Checks how request templates are found, judged empty and filled. The plain tests pass literals
 * to FillTemplate and IsEmptyTemplate, while the fixture test writes real files under the test's
 * program folder and reads them back by name.
 */
#include "support/TestEnv.h"

#include "viewer/document/RequestTemplate.h"

using namespace reqtpl;

TEST(RequestTemplate, PlaceholdersAreExactEveryOccurrenceAndEscaped) {
  struct Case {
    const char* name;
    QString text;
    // Text values are escaped, Fragment values go in unchanged. Replacing entry by entry would
    // fail the rescan case: @Message becomes "ask @Token", and the later @Token entry would then
    // turn that into "ask SECRET".
    std::vector<Placeholder> values;
    QString expected;
  } cases[] = {
      {"every occurrence", QStringLiteral("<a>@wellID</a><b>@wellID</b>"),
       {Text(QStringLiteral("@wellID"), QStringLiteral("W1"))},
       QStringLiteral("<a>W1</a><b>W1</b>")},
      {"case-sensitive", QStringLiteral("@wellID @WellID @wellid"),
       {Text(QStringLiteral("@wellID"), QStringLiteral("W1"))},
       QStringLiteral("W1 @WellID @wellid")},
      {"unlisted placeholder stays", QStringLiteral("@Token @realtimeID"),
       {Text(QStringLiteral("@Token"), QStringLiteral("T"))},
       QStringLiteral("T @realtimeID")},
      {"values are escaped", QStringLiteral("<m>@Message</m>"),
       {Text(QStringLiteral("@Message"), QStringLiteral("a<b & c>d \"e\" 'f'"))},
       QStringLiteral("<m>a&lt;b &amp; c&gt;d &quot;e&quot; &apos;f&apos;</m>")},
      {"fragments go in as built", QStringLiteral("<r>@request</r>"),
       {Fragment(QStringLiteral("@request"), QStringLiteral("<channel mnemonic=\"HKLD\"/>"))},
       QStringLiteral("<r><channel mnemonic=\"HKLD\"/></r>")},
      {"a value is not searched again",
       QStringLiteral("<m>@Message</m><t>@Token</t>"),
       {Text(QStringLiteral("@Message"), QStringLiteral("ask @Token")),
        Text(QStringLiteral("@Token"), QStringLiteral("SECRET"))},
       QStringLiteral("<m>ask @Token</m><t>SECRET</t>")},
      {"in the order given", QStringLiteral("@realtimeHID @realtimeID"),
       {Text(QStringLiteral("@realtimeID"), QStringLiteral("R")),
        Text(QStringLiteral("@realtimeHID"), QStringLiteral("H"))},
       QStringLiteral("H R")},
      {"empty value", QStringLiteral("[@Curves]"),
       {Text(QStringLiteral("@Curves"), QString())}, QStringLiteral("[]")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FillTemplate(c.text, c.values), c.expected) << c.name;
}

TEST(RequestTemplate, EmptyMeansNothingButBlanksAndControlCharacters) {
  EXPECT_TRUE(IsEmptyTemplate(QString()));
  // U+0001 is a control character but not whitespace, so trimming alone would leave it and the
  // text would not count as empty.
  EXPECT_TRUE(IsEmptyTemplate(QStringLiteral(" \t\r\n \x01 ")));
  EXPECT_FALSE(IsEmptyTemplate(QStringLiteral("  <x/>  ")));
  // A lone placeholder counts as content, even though an empty value could later leave only the
  // line breaks.
  EXPECT_FALSE(IsEmptyTemplate(QStringLiteral("\n@Token\n")));
}

// Has its own suite name because GoogleTest does not allow TEST and TEST_F to share one.
class RequestTemplateFiles : public MorwickTest {};

TEST_F(RequestTemplateFiles, TemplatesComeFromTheRequestFolderByPlainName) {
  ASSERT_TRUE(testenv::WriteTextFile(ProgramFolder() + QStringLiteral("/XMLRequests/T.txt"),
                                     "<q>@Token</q>"));
  // This file must exist one level above the request folder; otherwise the empty result for
  // "../Secret.txt" could just mean a missing file.
  ASSERT_TRUE(testenv::WriteTextFile(ProgramFolder() + QStringLiteral("/Secret.txt"), "outside"));
  EXPECT_EQ(RequestTemplateFolder(), ProgramFolder() + QStringLiteral("/XMLRequests"));
  EXPECT_EQ(ReadRequestTemplate(QStringLiteral("T.txt")), QStringLiteral("<q>@Token</q>"));
  EXPECT_TRUE(ReadRequestTemplate(QStringLiteral("../Secret.txt")).isEmpty());
  EXPECT_TRUE(ReadRequestTemplate(QStringLiteral("Missing.txt")).isEmpty());
}
