// Navigation, attributes and adding elements: the layout of written files
// and a position table that stays in step with the text.
#include "core/Markup.h"
#include "MarkupTestSupport.h"

#include <gtest/gtest.h>

using markup_test::kProlog;
using markup_test::Outline;
using markup_test::ReparsedOutline;

namespace {

// The way the system's writers build a case file.
TEST(MarkupEdit, WrittenFileHasOneElementPerLineWithCrLf) {
    // AddElement makes the new element current, EnterElement turns later additions into its
    // children, and LeaveElement makes the parent current again. The order of these calls alone
    // decides the nesting.
    Markup m;
    m.SetDocument(kProlog);
    ASSERT_TRUE(m.AddElement("Month"));
    ASSERT_TRUE(m.EnterElement());
    // A blank value forces a start and an end tag; without a value the element is written as a
    // single tag, as for HomePoint below.
    ASSERT_TRUE(m.AddElement("CollisionInfo", " "));
    ASSERT_TRUE(m.AddElement("UpArch", " "));
    ASSERT_TRUE(m.EnterElement());
    ASSERT_TRUE(m.AddElement("Coordinate"));
    ASSERT_TRUE(m.EnterElement());
    ASSERT_TRUE(m.AddElement("XVector"));
    // Attribute setters act on the current element, here the one just added. Doubles are written
    // with six decimals, so 1.5 becomes 1.500000.
    ASSERT_TRUE(m.SetDoubleAttribute("X", 1.5));
    ASSERT_TRUE(m.SetBoolAttribute("Y", true));
    ASSERT_TRUE(m.AddElement("HomePoint"));
    ASSERT_TRUE(m.LeaveElement());
    // LeaveElement has made Coordinate current, so tooth1 is added behind it, as a child of
    // UpArch.
    ASSERT_TRUE(m.AddElement("tooth1", " "));
    ASSERT_TRUE(m.LeaveElement());
    ASSERT_TRUE(m.AddElement("DownArch", " "));
    ASSERT_TRUE(m.LeaveElement());
    EXPECT_EQ(m.GetDocument(), std::string(kProlog) +
                                   "<Month>\r\n"
                                   "<CollisionInfo> </CollisionInfo>\r\n"
                                   // the first child follows its parent's blank value
                                   "<UpArch> <Coordinate>\r\n"
                                   "<XVector X=\"1.500000\" Y=\"true\"/>\r\n"
                                   "<HomePoint/>\r\n"
                                   "</Coordinate>\r\n"
                                   "<tooth1> </tooth1>\r\n"
                                   "</UpArch>\r\n"
                                   "<DownArch> </DownArch>\r\n"
                                   "</Month>\r\n");
    // The edited object and its text parsed anew have to give the same outline, so an edit must
    // update the stored positions along with the text.
    EXPECT_EQ(Outline(m), ReparsedOutline(m));
    EXPECT_EQ(m.GetTagName(), "Month");
}

TEST(MarkupEdit, ChildOfElementWithoutContentGoesOnItsOwnLine) {
    Markup m;
    m.SetDocument("<a></a>");
    ASSERT_TRUE(m.FindElement());
    // With kAsChild the element goes inside the current one without entering it first.
    ASSERT_TRUE(m.AddElement("b", nullptr, Markup::kAsChild));
    EXPECT_EQ(m.GetDocument(), "<a>\r\n<b/>\r\n</a>");
    // Position: a stays current, the new element is its current child.
    EXPECT_EQ(m.GetTagName(), "a");
    EXPECT_EQ(m.GetElementName(m.GetChildPos()), "b");
    ASSERT_TRUE(m.AddElement("c", "x", Markup::kAsChild));
    // The second child goes behind the first, since additions follow the current child. The line
    // break after b is already there and is not doubled.
    EXPECT_EQ(m.GetDocument(), "<a>\r\n<b/>\r\n<c>x</c>\r\n</a>");
    EXPECT_EQ(Outline(m), ReparsedOutline(m));
}

TEST(MarkupEdit, ElementTextFollowsFlags) {
    // A null and an empty value both give a single tag. With kKeepReferences "&lt;" stays as it is
    // and the lone ampersand is escaped. A CDATA section cannot contain "]]>", so the text is
    // split between "]]" and ">" over two sections.
    const struct {
        const char* value;
        int flags;
        const char* text;
    } cases[] = {
        {nullptr, 0, "<r>\r\n<e/>\r\n</r>"},
        {"", 0, "<r>\r\n<e/>\r\n</r>"},
        {nullptr, Markup::kSpaceBeforeSlash, "<r>\r\n<e />\r\n</r>"},
        {"a<b&'\"", 0, "<r>\r\n<e>a&lt;b&amp;'\"</e>\r\n</r>"},
        {"'\"", Markup::kEscapeQuotes, "<r>\r\n<e>&apos;&quot;</e>\r\n</r>"},
        {"&lt;&", Markup::kKeepReferences, "<r>\r\n<e>&lt;&amp;</e>\r\n</r>"},
        {"x]]>y", Markup::kWithCData, "<r>\r\n<e><![CDATA[x]]]]><![CDATA[>y]]></e>\r\n</r>"},
        {"v", Markup::kNoLines, "<r><e>v</e></r>"},
    };
    for (const auto& c : cases) {
        Markup m;
        // The parent starts as a single tag, so adding its first child also has to open it into a
        // start and an end tag.
        m.SetDocument("<r/>");
        m.FindElement();
        m.EnterElement();
        ASSERT_TRUE(m.AddElement("e", c.value, c.flags)) << c.text;
        EXPECT_EQ(m.GetDocument(), c.text);
        EXPECT_EQ(Outline(m), ReparsedOutline(m)) << c.text;
        // Rows with kKeepReferences are left out because their text does not read back as given:
        // "&lt;&" would come back as "<&".
        if (c.value != nullptr && !(c.flags & Markup::kKeepReferences)) {
            EXPECT_EQ(m.GetNodeText(), c.value);
        }
    }
}

TEST(MarkupEdit, StartTagOnlyAndInsertBeforeAndReplace) {
    Markup m;
    m.SetDocument("<r>\r\n<a/>\r\n<b/>\r\n</r>");
    m.FindElement();
    m.EnterElement();
    ASSERT_TRUE(m.FindElement("b"));
    // The new element goes in front of b and becomes current, which is why the next one lands
    // between x and b.
    ASSERT_TRUE(m.AddElement("x", nullptr, Markup::kInsertBefore));
    EXPECT_EQ(m.GetDocument(), "<r>\r\n<a/>\r\n<x/>\r\n<b/>\r\n</r>");
    // A value is refused with kStartTagOnly, since text has no place to end without an end tag.
    EXPECT_FALSE(m.AddElement("s", "value", Markup::kStartTagOnly));
    ASSERT_TRUE(m.AddElement("s", nullptr, Markup::kStartTagOnly));
    EXPECT_EQ(m.GetDocument(), "<r>\r\n<a/>\r\n<x/>\r\n<s>\r\n<b/>\r\n</r>");
    // A child closes the open start tag.
    ASSERT_TRUE(m.AddElement("in", nullptr, Markup::kAsChild));
    // Adding the child also writes the missing end tag of s, in front of b, so b stays a sibling
    // and is not swallowed.
    EXPECT_EQ(m.GetDocument(), "<r>\r\n<a/>\r\n<x/>\r\n<s>\r\n<in/>\r\n</s>\r\n<b/>\r\n</r>");
    EXPECT_EQ(Outline(m), ReparsedOutline(m));
    m.LeaveElement();  // back to r's level: r current
    // kReplaceContent removes the four children of r, line breaks included, before the new one is
    // written.
    ASSERT_TRUE(m.AddElement("only", "1", Markup::kAsChild | Markup::kReplaceContent));
    EXPECT_EQ(m.GetDocument(), "<r>\r\n<only>1</only>\r\n</r>");
    EXPECT_EQ(Outline(m), ReparsedOutline(m));
}

// A request counts up to the first character that cannot belong to a name, so "UpArch[2]" asks for
// UpArch. What remains must equal the whole name, case included: "Up" passes over UpArch, though
// that comes first. An empty or null request takes the next element.
TEST(MarkupEdit, NameMatchRule) {
    Markup m;
    m.SetDocument("<Month><UpArch/><Up/></Month>");
    m.FindElement();
    m.EnterElement();
    const struct {
        const char* request;
        const char* found;
    } cases[] = {
        {"Up", "Up"}, {"UpArch", "UpArch"}, {"UpArch x", "UpArch"}, {"UpArch=", "UpArch"},
        {"UpArch/", "UpArch"}, {"UpArch[2]", "UpArch"}, {"UpArch]", "UpArch"}, {"UpArc", ""},
        {"UpArchX", ""}, {"up", ""}, {"", "UpArch"}, {nullptr, "UpArch"},
    };
    for (const auto& c : cases) {
        // FindElement searches onward from the current element, so each request needs a fresh
        // start in front of the first child.
        m.ResetPosition();
        m.FindElement();
        m.EnterElement();
        const bool found = m.FindElement(c.request);
        EXPECT_EQ(found ? m.GetTagName() : "", c.found) << (c.request ? c.request : "(null)");
    }
}

TEST(MarkupEdit, FailedMovesChangeNothing) {
    Markup m;
    m.SetDocument("<r><a x=\"1\"/></r>");
    // Without a current element there is nothing to enter, and at the top level there is nothing
    // to leave.
    EXPECT_FALSE(m.EnterElement());
    EXPECT_FALSE(m.LeaveElement());
    ASSERT_TRUE(m.FindElement("r"));
    ASSERT_TRUE(m.EnterElement());
    ASSERT_TRUE(m.FindElement("a"));
    // A search that finds nothing keeps the current element, so a caller may try an optional name
    // and carry on from the same place.
    EXPECT_FALSE(m.FindElement("b"));
    EXPECT_EQ(m.GetTagName(), "a");
    EXPECT_EQ(m.GetAttribute("x"), "1");
    ASSERT_TRUE(m.LeaveElement());
    EXPECT_EQ(m.GetTagName(), "r");
    // Leaving makes the parent current and remembers the element just left as its current child.
    EXPECT_EQ(m.GetElementName(m.GetChildPos()), "a");
    EXPECT_FALSE(m.LeaveElement());
    // An object without a document has no element to find and none to take a child, so both calls
    // fail.
    Markup empty;
    EXPECT_FALSE(empty.FindElement());
    EXPECT_FALSE(empty.AddElement("a", nullptr, Markup::kAsChild));
}

TEST(MarkupEdit, FindChildElementWalksChildrenOfCurrent) {
    Markup m;
    m.SetDocument("<r><a/><b/><a/></r>");
    ASSERT_TRUE(m.FindChildElement("a"));  // finds r first
    EXPECT_EQ(m.GetTagName(), "r");
    // The second call goes on from the child found before, so it reaches the third element and not
    // the first again.
    ASSERT_TRUE(m.FindChildElement("a"));
    EXPECT_EQ(m.GetElementPath(), "/r");
    EXPECT_FALSE(m.FindChildElement("c"));
    // The failed search for c kept the child position, so entering r lands on the second a. Its
    // path has the index [2], while the lone b below has none.
    m.EnterElement();
    EXPECT_EQ(m.GetElementPath(), "/r/a[2]");
    m.ResetPosition();
    m.FindElement();
    m.EnterElement();
    m.FindElement("b");
    EXPECT_EQ(m.GetElementPath(), "/r/b");
}

TEST(MarkupEdit, SetAttributeOnSingleTag) {
    Markup m;
    m.SetDocument("<r><a/><b /></r>");
    m.FindElement();
    m.EnterElement();
    m.FindElement("a");
    // The attribute goes in front of the closing slash. In the second tag, the blank before the
    // slash is kept behind the new attributes.
    ASSERT_TRUE(m.SetAttribute("X", "1"));
    ASSERT_TRUE(m.SetAttribute("Y", "2"));
    EXPECT_EQ(m.GetDocument(), "<r><a X=\"1\" Y=\"2\"/><b /></r>");
    // An existing attribute is replaced where it stands, so the order stays and just the length of
    // the text changes.
    ASSERT_TRUE(m.SetAttribute("X", "long value"));
    EXPECT_EQ(m.GetDocument(), "<r><a X=\"long value\" Y=\"2\"/><b /></r>");
    m.FindElement("b");
    // Six decimals round the value: -0.1234567 is written as -0.123457, so a double does not
    // always read back exactly.
    ASSERT_TRUE(m.SetDoubleAttribute("d", -0.1234567));
    ASSERT_TRUE(m.SetIntAttributeAt(m.GetCurrentPos(), "i", -12));
    ASSERT_TRUE(m.SetBoolAttribute("f", false));
    EXPECT_EQ(m.GetDocument(), "<r><a X=\"long value\" Y=\"2\"/><b d=\"-0.123457\" i=\"-12\" f=\"false\" /></r>");
    EXPECT_EQ(Outline(m), ReparsedOutline(m));
    EXPECT_TRUE(m.IsDocumentValid());
    // Names that are empty or contain a blank or an equals sign would be read back as something
    // else and are refused. Position 0 stands for no element and is refused too.
    EXPECT_FALSE(m.SetAttribute("", "v"));
    EXPECT_FALSE(m.SetAttribute("a b", "v"));
    EXPECT_FALSE(m.SetAttribute("a=", "v"));
    EXPECT_FALSE(m.SetAttributeAt(0, "x", "v"));
}

TEST(MarkupEdit, AttributeValuesReadBackUnchanged) {
    // The text "&amp;" has to come back as those five characters, so its ampersand must be escaped
    // again and not taken for a finished reference. The last entry is a multi-byte character whose
    // bytes must pass unchanged.
    const char* values[] = {"<", "&", "\"", "'", "a<b&c\"d'e>f", "&amp;", " lead and trail ", "", "\xe4\xb8\xad"};
    Markup m;
    m.SetDocument("<a/>");
    m.FindElement();
    for (const char* v : values) {
        ASSERT_TRUE(m.SetAttribute("v", v));
        EXPECT_EQ(m.GetAttribute("v"), v);
        // The value is also read from a fresh parse, which shows that it is held correctly in the
        // text and not just in the object.
        Markup reread;
        ASSERT_TRUE(reread.SetDocument(m.GetDocument())) << m.GetDocument();
        reread.FindElement();
        EXPECT_EQ(reread.GetAttribute("v"), v);
    }
}

TEST(MarkupEdit, AttributeForms) {
    Markup m;
    m.SetDocument("<a p = 'q' bare u=unq r=\"&#65;&lt;\"></a>");
    m.FindElement();
    EXPECT_EQ(m.GetAttribute("p"), "q");
    // An attribute without a value reads as its own name, while a missing one gives an empty
    // string, the same as an attribute set to "".
    EXPECT_EQ(m.GetAttribute("bare"), "bare");
    EXPECT_EQ(m.GetAttribute("u"), "unq");
    EXPECT_EQ(m.GetAttribute("r"), "A<");
    EXPECT_EQ(m.GetAttribute("missing"), "");
    EXPECT_EQ(m.GetAttributeName(1), "bare");
    ASSERT_TRUE(m.SetAttribute("bare", "v"));
    ASSERT_TRUE(m.SetAttribute("u", "w"));
    // Setting a bare or unquoted attribute rewrites it with double quotes; p and r were not set
    // and keep their blanks, quotes and references.
    EXPECT_EQ(m.GetDocument(), "<a p = 'q' bare=\"v\" u=\"w\" r=\"&#65;&lt;\"></a>");
    // Attributes of the prolog are read as those of its node.
    m.SetDocument(std::string(kProlog) + "<r/>");
    EXPECT_EQ(m.FindNextNode(Markup::kNodeProcessingInstruction), Markup::kNodeProcessingInstruction);
    EXPECT_EQ(m.GetCurrentNodeName(), "xml");
    EXPECT_EQ(m.GetAttribute("encoding"), "ISO-8859-1");
    // In a processing instruction the new attribute has to go in front of "?>", not in front of a
    // slash or ">".
    ASSERT_TRUE(m.SetAttribute("standalone", "yes"));
    EXPECT_EQ(m.GetDocument(),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\r\n<r/>");
    EXPECT_TRUE(m.FindElement("r"));
    EXPECT_EQ(Outline(m), ReparsedOutline(m));
}

TEST(MarkupEdit, RefusesNamesThatWouldNotReadBack) {
    Markup m;
    m.SetDocument("<r/>");
    // Each name either starts with a character that cannot open a name or contains one that would
    // end it or break the tag, so reading it back would give another element.
    for (const char* name : {"", "1a", "a b", "a/b", "a>b", "a<b", "a\"b", "a&b", "a=b", "-a", "a[1]"})
        EXPECT_FALSE(m.AddElement(name)) << name;
    EXPECT_FALSE(m.AddElement(nullptr));
    EXPECT_EQ(m.GetDocument(), "<r/>");
}

TEST(MarkupEdit, EditsKeepLaterPositionsInStep) {
    Markup m;
    m.SetDocument(std::string(kProlog) + "<r>\r\n<a><b/></a>\r\n<c>t</c>\r\n<d><e x=\"1\"/></d>\r\n</r>\r\n");
    m.FindElement("r");
    m.EnterElement();
    m.FindElement("a");
    // Adding over 300 characters early in the document shifts all that follows. The later moves to
    // d and e, and the edit there, come out right only if the stored positions were shifted as
    // well.
    m.SetAttribute("grow", std::string(300, 'g'));
    m.EnterElement();
    m.FindElement("b");
    m.AddElement("b2", "v");
    m.LeaveElement();
    m.FindElement("d");
    m.EnterElement();
    m.FindElement("e");
    // The value now shrinks to nothing, which moves later positions back instead of forward.
    m.SetAttribute("x", "");
    EXPECT_EQ(Outline(m), ReparsedOutline(m));
    Markup fresh;
    fresh.SetDocument(m.GetDocument());
    fresh.FindElement();
    fresh.EnterElement();
    fresh.FindElement("d");
    fresh.EnterElement();
    fresh.FindElement("e");
    EXPECT_EQ(fresh.GetAttribute("x"), "");
    EXPECT_TRUE(fresh.IsDocumentValid());
}

TEST(MarkupEdit, NodesContentAndRemoval) {
    Markup m;
    m.SetDocument("<r><!--c--><a>1</a>text<![CDATA[<x>]]><b/></r>");
    m.FindElement();
    m.EnterElement();
    // Without an argument FindNextNode stops at a node of any kind, comments and text included,
    // whereas FindElement passes over everything that is not an element.
    EXPECT_EQ(m.FindNextNode(), Markup::kNodeComment);
    EXPECT_EQ(m.GetNodeText(), "c");
    EXPECT_EQ(m.GetCurrentNodeName(), "#comment");
    EXPECT_EQ(m.FindNextNode(), Markup::kNodeElement);
    EXPECT_EQ(m.GetTagName(), "a");
    // Given a kind, the search skips the others, here the text between a and the CDATA section.
    EXPECT_EQ(m.FindNextNode(Markup::kNodeCData), Markup::kNodeCData);
    EXPECT_EQ(m.GetNodeText(), "<x>");
    // Position 0 means the current node, so the CDATA section keeps its markers and just its
    // content is replaced.
    ASSERT_TRUE(m.SetNodeText(0, "y"));
    EXPECT_EQ(m.GetDocument(), "<r><!--c--><a>1</a>text<![CDATA[y]]><b/></r>");
    EXPECT_TRUE(m.FindElement("b"));
    ASSERT_TRUE(m.InsertNode(Markup::kNodeComment, "after b"));
    // Text that contains "-->" would end the comment early and turn the rest into content, so it
    // is refused and the document stays unchanged.
    EXPECT_FALSE(m.InsertNode(Markup::kNodeComment, "bad -->"));
    EXPECT_EQ(m.GetDocument(), "<r><!--c--><a>1</a>text<![CDATA[y]]><b/><!--after b--></r>");
    // The inserted comment was the current node; once it is deleted, the element before it is
    // current again.
    ASSERT_TRUE(m.DeleteNode());
    EXPECT_EQ(m.GetTagName(), "b");
    // The single tag is opened to hold the text, and the angle brackets are escaped so that they
    // do not become an element.
    ASSERT_TRUE(m.SetNodeText(0, "<in>"));
    EXPECT_EQ(m.GetDocument(), "<r><!--c--><a>1</a>text<![CDATA[y]]><b>&lt;in&gt;</b></r>");
    EXPECT_EQ(m.GetNodeText(), "<in>");
    m.ResetPosition();
    m.FindElement();
    EXPECT_EQ(m.GetNodeText(), "");  // has child elements
    m.EnterElement();
    m.FindElement("a");
    ASSERT_TRUE(m.RemoveElement());
    // After the removal no element is current, so a caller has to find one again before editing
    // further.
    EXPECT_EQ(m.GetCurrentPos(), 0);
    EXPECT_EQ(m.GetDocument(), "<r><!--c-->text<![CDATA[y]]><b>&lt;in&gt;</b></r>");
    EXPECT_EQ(Outline(m), ReparsedOutline(m));
    m.ResetPosition();
    m.FindElement();
    // Unlike SetNodeText this takes its argument as markup: the old content is replaced and the
    // new is parsed into elements.
    ASSERT_TRUE(m.SetElementContent("<n><m/></n>"));
    EXPECT_EQ(m.GetDocument(), "<r><n><m/></n></r>");
    // Spelled out once in full: one line per element with its depth, name, attributes in square
    // brackets and content in braces.
    EXPECT_EQ(Outline(m), "0 r [] {<n><m/></n>}\n1 n [] {<m/>}\n2 m [] {}\n");
    EXPECT_TRUE(m.IsDocumentValid());
    // A false result here does not mean that nothing happened: the old content is gone and the
    // faulty text is in its place. The next assignment of valid content repairs the state.
    EXPECT_FALSE(m.SetElementContent("<n>"));
    EXPECT_EQ(m.GetElementContent(), "<n>");
    EXPECT_FALSE(m.IsDocumentValid());  // the text stays, ill-formed
    ASSERT_TRUE(m.SetElementContent(""));
    ASSERT_TRUE(m.AddSubDocument("<s a=\"1\"><t/></s>", Markup::kAsChild));
    EXPECT_EQ(m.GetDocument(), "<r>\r\n<s a=\"1\"><t/></s>\r\n</r>");
    EXPECT_EQ(Outline(m), ReparsedOutline(m));
    // The line break behind the element belongs to its sub-document, and removing the child below
    // takes that break away too.
    EXPECT_EQ(m.GetSubDocument(m.GetChildPos()), "<s a=\"1\"><t/></s>\r\n");
    ASSERT_TRUE(m.RemoveChildElement());
    EXPECT_EQ(m.GetDocument(), "<r>\r\n</r>");
}

TEST(MarkupEdit, CurrentNodeFollowsEditsBeforeIt) {
    Markup m;
    m.SetDocument("<r><a/>t<b/></r>");
    m.FindElement();
    m.EnterElement();
    // The comma expression makes a current before its position is read; the position is kept
    // because the current node moves on to the text.
    const int a = (m.FindElement("a"), m.GetCurrentPos());
    ASSERT_EQ(m.FindNextNode(Markup::kNodeText), Markup::kNodeText);
    // The edit lengthens the text in front of the current node, whose own stored start has to move
    // along, or the next read would give the wrong characters.
    ASSERT_TRUE(m.SetAttributeAt(a, "x", "1234"));
    EXPECT_EQ(m.GetNodeText(), "t");
    EXPECT_FALSE(m.SetNodeText(0, ""));  // a node is never empty: DeleteNode removes it
    ASSERT_TRUE(m.SetNodeText(0, "longer"));
    // The new element goes behind the current text node and not behind a, the last element found.
    ASSERT_TRUE(m.AddElement("n"));
    EXPECT_EQ(m.GetDocument(), "<r><a x=\"1234\"/>longer<n/>\r\n<b/></r>");
    EXPECT_EQ(Outline(m), ReparsedOutline(m));
}

TEST(MarkupEdit, MalformedNodeStopsAtTheNextElement) {
    // An element added after malformed markup keeps its own text: the node
    // read before it ends where the element starts.
    Markup m;
    // A name cannot start with a digit, so "<1 x" is no tag and is reported as an error node that
    // runs to the end of the text.
    m.SetDocument("<a/><1 x");
    m.FindElement();
    ASSERT_EQ(m.FindNextNode(), Markup::kNodeError);
    ASSERT_TRUE(m.AddElement("n"));  // after the current node
    EXPECT_EQ(m.GetDocument(), "<a/><1 x<n/>\r\n");
    m.ResetPosition();
    ASSERT_EQ(m.FindNextNode(), Markup::kNodeElement);
    ASSERT_EQ(m.FindNextNode(), Markup::kNodeError);
    // Removes just the malformed characters; n, which was added directly behind them, survives.
    ASSERT_TRUE(m.DeleteNode());
    EXPECT_EQ(m.GetDocument(), "<a/><n/>\r\n");
    EXPECT_EQ(m.GetTagName(), "a");
    // The search goes on from a, the element made current by the deletion, and so finds n as its
    // next sibling.
    ASSERT_TRUE(m.FindElement());
    EXPECT_EQ(m.GetTagName(), "n");
}

TEST(MarkupEdit, SavedPositionsFollowAndDropWithElements) {
    Markup m;
    m.SetDocument("<r><a/><b/></r>");
    m.FindElement();
    m.EnterElement();
    m.FindElement("b");
    ASSERT_TRUE(m.SavePosition("b"));
    m.ResetPosition();
    // A position with no current element can be saved too; it belongs to no element, so it
    // outlives the removal below.
    ASSERT_TRUE(m.SavePosition("top"));
    ASSERT_TRUE(m.RestorePosition("b"));
    EXPECT_EQ(m.GetTagName(), "b");
    // Restoring brings back the parent along with the element, so moves up and down work as they
    // did when the position was saved.
    EXPECT_EQ(m.GetElementName(m.GetParentPos()), "r");
    ASSERT_TRUE(m.RemoveElement());
    // The saved position went away with its element. Restoring it fails, as it does for a name
    // that was never saved, and does not lead to whatever now stands there.
    EXPECT_FALSE(m.RestorePosition("b"));
    EXPECT_TRUE(m.RestorePosition("top"));
    EXPECT_FALSE(m.RestorePosition("never"));
}

TEST(MarkupEdit, CopyKeepsDocumentAndPosition) {
    Markup m;
    m.SetDocument("<r><a/></r>");
    m.FindElement();
    m.EnterElement();
    m.FindElement("a");
    Markup copy(m);
    // The copy takes over the current element, so it can go on editing without searching again.
    EXPECT_EQ(copy.GetTagName(), "a");
    ASSERT_TRUE(copy.AddElement("b"));
    // The copy has its own text and positions: adding b to it leaves the original as it was.
    EXPECT_EQ(m.GetDocument(), "<r><a/></r>");
    // Assignment replaces both the document and its positions, which the outline check below would
    // show if just one of them were copied.
    m = copy;
    EXPECT_EQ(m.GetDocument(), "<r><a/><b/>\r\n</r>");
    EXPECT_EQ(Outline(m), ReparsedOutline(m));
}

}  // namespace
