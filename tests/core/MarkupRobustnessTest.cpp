// Hostile and broken input: every byte sequence is refused or parsed, never
// read past, and edits never leave the table out of step with the text.
#include "core/Markup.h"
#include "MarkupTestSupport.h"
#include "fuzz/MarkupFuzzBody.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using markup_test::Outline;
using markup_test::RunMarkupOnce;

namespace {

std::string Repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * n);
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

bool RunBytes(const std::string& s) { return RunMarkupOnce(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); }

TEST(MarkupRobustness, HostileInputsAreParsedOrRefused) {
    const std::string tooth = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Month>\r\n<UpArch> "
                              "<Coordinate>\r\n<XVector X=\"1.000000\" Y=\"0.000000\" Z=\"0.000000\"/>\r\n"
                              "</Coordinate>\r\n</UpArch>\r\n</Month>\r\n";
    std::vector<std::string> inputs = {
        "<", "<!", "<!-", "<![", "<?", "</", "<a", "<a ", "<a/", "<a x", "<a x=", "<a x='", "<a x=\"",
        "<a x='1'", "<![CDATA[", "<![CDATA[]]", "<!--", "<!-- --", "<!DOCTYPE", "<!DOCTYPE [<", "<!DOCTYPE ['",
        "<!ENTITY", "<?xml?", "&", "&#", "&#x", "&#xFFFFFFFFFF;", ">", "/>", "]]>", "-->",
        std::string("<a>\0</a>", 8), std::string("\0<\0a\0>", 6), "<a></a ", "<a></>", "</>", "<a/ >",
        "<\x80\xff x='\xfe'/>", "<a x=\"\xe4\xb8\"/>", "<a\r\n\t/>", "<a x='1'y='2'/>", "<a =\"v\" = x==y/>",
        "<a x/>", "<a x=/>", "<a x= />", "<a><b></c></a>", "<a></b></c></d>", "<a><b><c></b></c></a>",
        "<a><a><a></a>", "<![CDATA[<a>]]><a/>", "<a><![CDATA[x]]]]><![CDATA[>]]></a>",
        "<!DOCTYPE a [<!ELEMENT a (#PCDATA)><!ATTLIST a x CDATA '>'>]><a/>", "<!DOCTYPE a [<<<<>>>]><a/>",
        "<?a?><?b ?><!----><a/><!---->", "<a>" + std::string(100, '&') + "</a>",
        "<" + std::string(2000, 'n') + "></" + std::string(2000, 'n') + ">",
        "<a " + Repeat("k=\"v\" ", 500) + "/>",
        "<a x=\"" + std::string(5000, '>') + "\"/>",
        Repeat("<a>", 3000),
        Repeat("<a>", 3000) + Repeat("</a>", 3000),
        Repeat("<a>", 1000) + Repeat("</a>", 1000),
        Repeat("<a><b>", 500) + "</a>",
        "<r>" + Repeat("<b/>", 2000) + "<c>" + Repeat("</x>", 100) + "</r>",
        Repeat("</a>", 2000),
        Repeat("<!--", 200),
        "<r>" + Repeat("<x>", 200) + Repeat("<y/>", 200) + "</r>",
        tooth,
        // Edit sequences that once ran past the text: a malformed node over
        // a later element, and a node emptied by SetNodeText.
        std::string("=\x80<![CDATA[<\x80""4</a>&lt;v\xa0<b<!--\"\"\xcd \r\n&&#65;'x="),
        std::string("<r a=\"c--><![\x00""@\x0f""TA[?><r <r a<![C<=\"c--><![\x00""\x00""\x0f""TA[d]<r <r "
                    "a\xc9""\xde""[C<!DA\xff""", 66),
        // An attribute edit that changed how the tag's quotes pair up.
        std::string("<r<!ENTITY/d/>&\x1e""b= a=\"2\xd9""\xd9""r a=a=&\"v\"/> \">\"OCT><l7H\x00""\xf0""`\x00"""
                    "\x00""t k=\"k=\"OCTrv\"/>0t <\xff""\xb8"">--><<r a=\"1t </x><\x00""\x00""\x00""\xf8""\xff"""
                    "\xff""\xff""\xff""\xff""\xff""\x00""\x00""\x00""\x00""\x00""\x00""<\\\\\\\\\\\\>\x0d""\x0a"""
                    "<U<M\x91""\x95""th>\x0d""\x0a""<U<\\\\\\\\\\\\\\\\\\\\\\r a<Ho>\x00""\x00""\x00""\x00""\x00"""
                    "\x00""\x00""\x00""2\x00""\x00""\x00""\x00""\x00""\x00""\x00""\xff""\x00""\x00""\x00""\x94"""
                    "\x00""\x00""\x00""\x00""\x00""\x00""+++++++++++++\x00""\x00""\x00""\x00""\x00""\x00""!--"
                    "c",
                    203),
        // Element content that does not parse leaves the document ill-formed.
        std::string("\xff""\xff""_ \x00""\x05""\x84""<\xdf""<<\x0a""%+pp\x0a""/>/>", 21),
        tooth.substr(0, tooth.size() / 2),
        tooth.substr(0, tooth.size() - 3),
    };
    // Every prefix of a real case file.
    for (std::size_t n = 0; n < tooth.size(); n += 7) inputs.push_back(tooth.substr(0, n));
    for (const std::string& input : inputs) {
        EXPECT_TRUE(RunBytes(input)) << input.substr(0, 80);
        Markup m;
        m.SetDocument(input);
        if (!m.IsDocumentValid()) {
            EXPECT_FALSE(m.GetError().empty()) << input.substr(0, 80);
        }
    }
}

TEST(MarkupRobustness, DeepNestingStopsAtTheDepthLimit) {
    Markup m;
    const std::string deep = Repeat("<a>", 5000) + Repeat("</a>", 5000);
    EXPECT_FALSE(m.SetDocument(deep));
    EXPECT_EQ(m.GetError(), "Element 'a' nested too deeply at offset " + std::to_string(3 * Markup::kMaxDepth));
    // Up to the limit the document is kept whole.
    const std::string limit = Repeat("<a>", Markup::kMaxDepth) + Repeat("</a>", Markup::kMaxDepth);
    ASSERT_TRUE(m.SetDocument(limit));
    int depth = 0;
    while (m.FindElement()) {
        m.EnterElement();
        ++depth;
    }
    EXPECT_EQ(depth, Markup::kMaxDepth);
    EXPECT_FALSE(m.AddElement("b", nullptr, Markup::kAsChild));  // would go one deeper
    m.LeaveElement();
    EXPECT_TRUE(m.AddElement("b"));
    EXPECT_EQ(m.GetElementPath().size(), 2u * Markup::kMaxDepth);  // "/a" x 1023 and "/b"
}

TEST(MarkupRobustness, LongUnclosedRunsFlattenInLinearTime) {
    // Each unclosed element hands its children on once: a quadratic
    // re-linking would make this take minutes.
    Markup m;
    m.SetDocument("<r>" + Repeat("<a>" + Repeat("<b/>", 50), 1000) + "</r>");
    EXPECT_EQ(m.GetError(), "End tag 'r' at offset " + std::to_string(3 + 1000 * (3 + 200) + 1) +
                                " does not match start tag 'a' at offset " + std::to_string(3 + 999 * 203));
    m.FindElement();
    m.EnterElement();
    int children = 0;
    while (m.FindElement()) ++children;
    EXPECT_EQ(children, 1000 * 51);
}

// Walking a document node by node, asking every element its path and every
// attribute its name by index, costs time in proportion to the document:
// rescanning from the start at every call took minutes on these.
TEST(MarkupRobustness, WalksAreLinearInTheDocumentSize) {
    const int n = 200000;
    Markup wide;
    ASSERT_TRUE(wide.SetDocument("<r>" + Repeat("t<e/>", n) + "</r>"));
    wide.FindElement();
    wide.EnterElement();
    int texts = 0, elements = 0;
    std::size_t pathBytes = 0;
    for (int type; (type = wide.FindNextNode()) != 0;) {
        if (type == Markup::kNodeText) ++texts;
        if (type != Markup::kNodeElement) continue;
        ++elements;
        pathBytes += wide.GetElementPath().size();
    }
    EXPECT_EQ(texts, n);
    EXPECT_EQ(elements, n);
    EXPECT_EQ(wide.GetElementPath(), "/r/e[" + std::to_string(n) + "]");
    EXPECT_GT(pathBytes, 10u * n);

    std::string tag = "<a";
    for (int i = 0; i < n; ++i) tag += " k" + std::to_string(i) + "='v'";
    Markup attributes;
    ASSERT_TRUE(attributes.SetDocument(tag + "/>"));
    attributes.FindElement();
    int named = 0;
    while (!attributes.GetAttributeName(named).empty()) ++named;
    EXPECT_EQ(named, n);
    EXPECT_EQ(attributes.GetAttributeName(n - 1), "k" + std::to_string(n - 1));
    // An edit is seen by the next call.
    attributes.SetAttribute("k0", "changed value");
    attributes.SetAttribute("z", "1");
    EXPECT_EQ(attributes.GetAttributeName(n), "z");
}

// The walk's shortcuts follow edits between the calls.
TEST(MarkupRobustness, WalkAfterEditsSeesTheEditedDocument) {
    Markup m;
    ASSERT_TRUE(m.SetDocument("<r>x<e/>y<e/><f/><e/></r>"));
    m.FindElement();
    m.EnterElement();
    EXPECT_EQ(m.FindNextNode(), Markup::kNodeText);
    EXPECT_EQ(m.FindNextNode(), Markup::kNodeElement);
    EXPECT_EQ(m.GetElementPath(), "/r/e");
    EXPECT_EQ(m.FindNextNode(), Markup::kNodeText);  // "y"
    ASSERT_TRUE(m.InsertNode(Markup::kNodeElement, "e"));
    EXPECT_EQ(m.GetElementPath(), "/r/e[2]");
    EXPECT_EQ(m.FindNextNode(), Markup::kNodeElement);
    EXPECT_EQ(m.GetElementPath(), "/r/e[3]");
    EXPECT_EQ(m.FindNextNode(Markup::kNodeElement), Markup::kNodeElement);
    EXPECT_EQ(m.GetElementPath(), "/r/f");
    ASSERT_TRUE(m.RemoveElement());
    EXPECT_EQ(m.FindNextNode(), Markup::kNodeElement);
    EXPECT_EQ(m.GetElementPath(), "/r/e[4]");
    EXPECT_EQ(m.FindNextNode(), 0);
}

TEST(MarkupRobustness, RandomBytesAndMarkupFragments) {
    std::mt19937 random(20261212);
    const std::vector<std::string> pieces = {
        "<a", "<b", "</a>", "</b>", ">", "/>", " ", "x=", "'", "\"", "=", "<!--", "-->", "<![CDATA[", "]]>",
        "<?p", "?>", "<!DOCTYPE d [", "]", "&#65;", "&lt;", "&", "\r\n", "text", "<", "<!", "\x80", "\xff", "\0"};
    for (int round = 0; round < 3000; ++round) {
        std::string input;
        const int count = static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) {
            if (random() % 4 == 0) input += static_cast<char>(random() % 256);
            else input += pieces[random() % pieces.size()];
        }
        ASSERT_TRUE(RunBytes(input)) << input;
    }
}

TEST(MarkupRobustness, EditsOnCaseFileStayInStep) {
    // Edits driven by many byte strings over one well-formed case file.
    std::mt19937 random(7);
    for (int round = 0; round < 500; ++round) {
        std::string input = "<r a=\"1\"><x><y k=\"v\"/> t </x><!--c--><z/></r>";
        for (int i = 0; i < 24; ++i) input += static_cast<char>(random() % 256);
        // The edit codes come from the start of the input: rotate random
        // bytes to the front while the document stays parseable after them.
        std::string codes = input.substr(input.size() - 24) + input.substr(0, input.size() - 24);
        ASSERT_TRUE(RunBytes(codes));
        Markup m;
        m.SetDocument(input.substr(0, input.size() - 24));
        ASSERT_TRUE(m.IsDocumentValid());
        for (int i = 0; i < 30; ++i) {
            switch (random() % 8) {
            case 0: m.FindElement(); break;
            case 1: m.EnterElement(); break;
            case 2: m.LeaveElement(); break;
            case 3: m.AddElement("e", random() % 2 ? " " : nullptr, static_cast<int>(random() % 2) * Markup::kAsChild); break;
            case 4: m.SetAttribute("k", std::string(random() % 5, '<')); break;
            case 5: m.RemoveElement(); break;
            case 6: m.FindNextNode(); break;
            case 7: m.SetNodeText(0, "n&"); break;
            }
        }
        if (m.IsDocumentValid()) {
            Markup fresh;
            fresh.SetDocument(m.GetDocument());
            ASSERT_EQ(Outline(m), Outline(fresh)) << m.GetDocument();
        }
    }
}

}  // namespace
