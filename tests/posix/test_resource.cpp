// The resource reader on what windres makes of the programs' own scripts
// (zendrel's as the test's ProgramResources, Kelvory's beside it), on
// hand-made templates, and on every truncation of them: damaged data is
// refused, never read past its end (each cut is its own exact-size heap copy
// so that AddressSanitizer sees a single byte too far).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <memory>

#include <windows.h>

#include "codepage.h"
#include "resource.h"

extern const unsigned char KelvoryResources[];
extern const unsigned long KelvoryResourcesSize;

namespace {

const ResourceFile Zendrel{ProgramResources, ProgramResourcesSize};
const ResourceFile Kelvory{KelvoryResources, KelvoryResourcesSize};

// The documented styles of the .rc statements, beside the ones the script adds.
const unsigned Child = WS_CHILD | WS_VISIBLE;
const unsigned Ltext = Child | WS_GROUP;  // SS_LEFT is 0
const unsigned Ctext = Child | WS_GROUP | SS_CENTER;
const unsigned EditText = Child | WS_BORDER | WS_TABSTOP;  // ES_LEFT is 0
const unsigned DefPush = Child | WS_TABSTOP | BS_DEFPUSHBUTTON | WS_GROUP;
const unsigned Push = Child | WS_TABSTOP | WS_GROUP;  // BS_PUSHBUTTON is 0
const unsigned Radio = Child | BS_AUTORADIOBUTTON;

const char *Ordinal(unsigned id)
{
	return reinterpret_cast<const char *>(static_cast<uintptr_t>(id));
}

// Little-endian template bytes written by hand.
struct Bytes {
	std::vector<unsigned char> v;

	Bytes &W(unsigned w)
	{
		v.push_back(w & 0xFF);
		v.push_back(w >> 8 & 0xFF);
		return *this;
	}
	Bytes &D(unsigned d) { return W(d & 0xFFFF).W(d >> 16); }
	Bytes &S(const char16_t *s)
	{
		for (; *s; s++)
			W(*s);
		return W(0);
	}
	Bytes &Align()
	{
		while (v.size() % 4)
			v.push_back(0);
		return *this;
	}
};

// The first n bytes of a span in a heap block of exactly n bytes.
std::unique_ptr<unsigned char[]> Cut(const unsigned char *data, size_t n)
{
	std::unique_ptr<unsigned char[]> copy(new unsigned char[n]);
	std::copy(data, data + n, copy.get());
	return copy;
}

std::vector<unsigned char> ReadFile(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ExpectedItem {
	const char *className;
	int id;
	const char *text;
	unsigned style;
	int x, y, cx, cy;
};

struct ExpectedDialog {
	ResourceFile file;
	const char *name;
	unsigned style;
	int x, y, cx, cy;
	const char *caption;
	int pointSize;
	const char *fontName;
	std::vector<ExpectedItem> items;
};

TEST(Resource, ZendrelMenuIsOnePopupOfEightCommands)
{
	static const struct {
		const char *text;
		unsigned id;
	} expected[] = {
		{"&Edit Address", 102}, {"&Read Version Info", 104}, {"Run stats command", 106},
		{"Run sockets command", 107}, {"Run hosttab command", 108}, {"Enter Command Line", 105},
		{"Run Command Line", 109}, {"&About ORBALIX", 101},
	};
	MenuItemData menu;
	ASSERT_TRUE(LoadMenuData("Zendrel", &menu));
	EXPECT_TRUE(menu.popup);
	EXPECT_EQ(menu.text, "");
	ASSERT_EQ(menu.items.size(), 1u);
	const MenuItemData &popup = menu.items[0];
	EXPECT_EQ(popup.text, "&Menu");
	EXPECT_TRUE(popup.popup);
	ASSERT_EQ(popup.items.size(), std::size(expected));
	for (size_t i = 0; i < std::size(expected); i++) {
		SCOPED_TRACE(expected[i].text);
		EXPECT_EQ(popup.items[i].text, expected[i].text);
		EXPECT_EQ(popup.items[i].id, expected[i].id);
		EXPECT_FALSE(popup.items[i].popup);
		EXPECT_TRUE(popup.items[i].items.empty());
	}
}

TEST(Resource, KelvoryMenuIsFileWithConfigureAndAbout)
{
	MenuItemData menu;
	ASSERT_TRUE(LoadMenuData(Kelvory, "Kelvory", &menu));
	ASSERT_EQ(menu.items.size(), 1u);
	EXPECT_EQ(menu.items[0].text, "&File");
	ASSERT_EQ(menu.items[0].items.size(), 2u);
	EXPECT_EQ(menu.items[0].items[0].text, "&Configure.........");
	EXPECT_EQ(menu.items[0].items[0].id, 102u);
	EXPECT_EQ(menu.items[0].items[1].text, "&About Kelvory.....");
	EXPECT_EQ(menu.items[0].items[1].id, 101u);
}

// ASCII entries carry no FVIRTKEY; "ASCII, ALT" carries FALT (0x10), the
// table's last entry has its end mark taken off.
TEST(Resource, ZendrelAcceleratorsInScriptOrder)
{
	static const AccelEntry expected[] = {
		{FVIRTKEY, VK_F2, 102}, {FALT, '?', 101}, {FALT, '/', 101}, {FALT, 'r', 104}, {0, 'r', 104},
		{0, 'R', 104}, {FALT, 'e', 102}, {0, 'e', 102}, {0, 'E', 102}, {0, 's', 106}, {0, 'S', 106},
		{0, 'h', 108}, {0, 'H', 108}, {0, 'c', 109}, {0, 'C', 109}, {0, 't', 107}, {0, 'T', 107},
	};
	std::vector<AccelEntry> table;
	ASSERT_TRUE(LoadAccelData("ZENDREL", &table));
	ASSERT_EQ(table.size(), std::size(expected));
	for (size_t i = 0; i < std::size(expected); i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(table[i].flags, expected[i].flags);
		EXPECT_EQ(table[i].key, expected[i].key);
		EXPECT_EQ(table[i].command, expected[i].command);
	}
}

TEST(Resource, KelvoryAccelerators)
{
	std::vector<AccelEntry> table;
	ASSERT_TRUE(LoadAccelData(Kelvory, "kelvory", &table));
	ASSERT_EQ(table.size(), 3u);
	EXPECT_EQ(table[0].flags, FVIRTKEY);
	EXPECT_EQ(table[0].key, VK_F2);
	EXPECT_EQ(table[0].command, 102);
	EXPECT_EQ(table[2].flags, FALT);
	EXPECT_EQ(table[2].key, '/');
	EXPECT_EQ(table[2].command, 101);
}

TEST(Resource, DialogsAsTheScriptsDescribeThem)
{
	const std::vector<ExpectedDialog> dialogs = {
		{Zendrel, "AboutBox", DS_MODALFRAME | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 22, 17, 167, 54, "About Zendrel",
			8, "System",
			{{"Static", -1, "Quorlan(R) Version Info for 95/NT", Ctext, 0, 12, 144, 8},
				{"Static", -1, "Version 2.001", Ctext, 0, 24, 144, 8},
				{"Static", -1, "Written for Quorlan device owners.", Ctext, 0, 36, 144, 8},
				{"Button", IDOK, "OK", DefPush, 132, 2, 32, 14}}},
		{Zendrel, "AddrBox", DS_MODALFRAME | WS_CAPTION, 40, 40, 144, 70, "EDIT ADDRESS", 0, "",
			{{"Static", -1, "IP Address", Ltext, 5, 0, 144, 8}, {"Edit", 11, "", EditText, 0, 10, 144, 12},
				{"Button", IDOK, "OK", DefPush, 32, 50, 32, 14},
				{"Button", IDCANCEL, "Cancel", Push, 80, 50, 32, 14}}},
		{Zendrel, "LineBox", DS_MODALFRAME | WS_CAPTION, 40, 40, 144, 70, "EDIT COMMAND LINE", 0, "",
			{{"Static", -1, "Command Line", Ltext, 5, 0, 144, 8}, {"Edit", 12, "", EditText, 0, 10, 144, 12},
				{"Button", IDOK, "OK", DefPush, 32, 50, 32, 14},
				{"Button", IDCANCEL, "Cancel", Push, 80, 50, 32, 14}}},
		{Kelvory, "AboutBox", DS_MODALFRAME | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 22, 17, 167, 54, "About Kelvory",
			8, "System",
			{{"Static", -1, "Quorlan Maintenance Tools", Ctext, 0, 6, 144, 8},
				{"Static", -1, "Kelvory for NT V1.000", Ctext, 0, 18, 144, 8},
				{"Static", -1, "Written for Quorlan device owners.", Ctext, 0, 30, 144, 8},
				{"Button", IDOK, "OK", DefPush, 132, 2, 32, 14}}},
		{Kelvory, "AddrBox", DS_MODALFRAME | WS_CAPTION, 40, 40, 144, 115, "CONFIGURE", 0, "",
			{{"Static", -1, "Ethernet address", Ltext, 5, 0, 144, 8}, {"Edit", 10, "", EditText, 0, 10, 144, 12},
				{"Static", -1, "Target IP Address", Ltext, 5, 25, 144, 8},
				{"Edit", 11, "", EditText, 0, 35, 144, 12},
				{"Static", -1, "Host IP Address", Ltext, 5, 50, 144, 8},
				{"Edit", 13, "", EditText, 0, 60, 144, 12},
				{"Button", 14, "Store IP", Radio, 5, 85, 70, 10}, {"Button", 15, "Erase IP", Radio, 75, 85, 70, 10},
				{"Button", IDOK, "OK", DefPush, 32, 100, 32, 14},
				{"Button", IDCANCEL, "Cancel", Push, 80, 100, 32, 14}}},
	};
	for (const ExpectedDialog &want : dialogs) {
		SCOPED_TRACE(want.caption);
		DialogTemplate got;
		ASSERT_TRUE(LoadDialogData(want.file, want.name, &got));
		EXPECT_EQ(got.style, want.style);
		EXPECT_EQ(got.x, want.x);
		EXPECT_EQ(got.y, want.y);
		EXPECT_EQ(got.cx, want.cx);
		EXPECT_EQ(got.cy, want.cy);
		EXPECT_EQ(got.caption, want.caption);
		EXPECT_EQ(got.pointSize, want.pointSize);
		EXPECT_EQ(got.fontName, want.fontName);
		ASSERT_EQ(got.items.size(), want.items.size());
		for (size_t i = 0; i < want.items.size(); i++) {
			const ExpectedItem &w = want.items[i];
			const DialogItem &g = got.items[i];
			SCOPED_TRACE(testing::Message() << "item " << i << " " << w.text);
			EXPECT_EQ(g.className, w.className);
			EXPECT_EQ(g.id, w.id);
			EXPECT_EQ(g.text, w.text);
			EXPECT_EQ(g.style, w.style);
			EXPECT_EQ(g.x, w.x);
			EXPECT_EQ(g.y, w.y);
			EXPECT_EQ(g.cx, w.cx);
			EXPECT_EQ(g.cy, w.cy);
		}
	}
}

// Each image comes back as an .ico of one image whose bytes are exactly that
// image's bytes in the icon file that the script named.
TEST(Resource, KelvoryIconGroupsRebuildOneImageIcoFiles)
{
	static const struct {
		const char *name, *file;
		std::vector<std::array<int, 3>> sizes;  // width, height, bits
	} groups[] = {
		{"Generic", "generic.ico", {{32, 32, 4}, {32, 32, 1}, {32, 16, 1}, {16, 16, 4}}},
		{"small", "small.ico", {{16, 16, 4}}},
	};
	for (const auto &group : groups) {
		SCOPED_TRACE(group.name);
		std::vector<unsigned char> source = ReadFile(std::string(TEST_ICON_DIR "/") + group.file);
		ASSERT_GE(source.size(), 6u + 16 * group.sizes.size());
		std::vector<IconImage> images;
		ASSERT_TRUE(LoadIconData(Kelvory, group.name, &images));
		ASSERT_EQ(images.size(), group.sizes.size());
		for (size_t i = 0; i < images.size(); i++) {
			SCOPED_TRACE(i);
			const IconImage &image = images[i];
			EXPECT_EQ(image.width, group.sizes[i][0]);
			EXPECT_EQ(image.height, group.sizes[i][1]);
			EXPECT_EQ(image.bitCount, group.sizes[i][2]);
			const unsigned char *entry = source.data() + 6 + 16 * i;
			size_t length = entry[8] | entry[9] << 8 | entry[10] << 16 | entry[11] << 24;
			size_t offset = entry[12] | entry[13] << 8 | entry[14] << 16 | entry[15] << 24;
			ASSERT_LE(offset + length, source.size());
			const std::vector<unsigned char> head = {0, 0, 1, 0, 1, 0};
			const std::vector<unsigned char> tail = {static_cast<unsigned char>(length),
				static_cast<unsigned char>(length >> 8), 0, 0, 22, 0, 0, 0};
			ASSERT_EQ(image.ico.size(), 22 + length);
			EXPECT_EQ(std::vector<unsigned char>(image.ico.begin(), image.ico.begin() + 6), head);
			// The directory entry as the file had it, but for the offset.
			EXPECT_EQ(std::vector<unsigned char>(image.ico.begin() + 6, image.ico.begin() + 14),
				std::vector<unsigned char>(entry, entry + 8));
			EXPECT_EQ(std::vector<unsigned char>(image.ico.begin() + 14, image.ico.begin() + 22), tail);
			EXPECT_TRUE(std::equal(image.ico.begin() + 22, image.ico.end(), source.begin() + offset));
		}
	}
}

TEST(Resource, NamesMatchWithoutRegardToCaseAndOrdinalsAsNumbers)
{
	static const struct {
		ResourceFile file;
		unsigned type;
		const char *name;
		bool found;
	} cases[] = {
		{Zendrel, ResourceMenu, "Zendrel", true},
		{Zendrel, ResourceMenu, "zendrel", true},
		{Zendrel, ResourceMenu, "ZENDREL", true},
		{Zendrel, ResourceMenu, "Zendre", false},
		{Zendrel, ResourceMenu, "Zendrel2", false},
		{Zendrel, ResourceMenu, "", false},
		{Zendrel, ResourceMenu, "Kelvory", false},
		{Zendrel, ResourceDialog, "Zendrel", false},
		{Zendrel, ResourceDialog, "linebox", true},
		{Zendrel, ResourceDialog, "LINEBOX ", false},
		{Zendrel, ResourceMenu, Ordinal(1), false},
		{Zendrel, ResourceGroupIcon, "Zendrel", false},
		{Kelvory, ResourceIcon, Ordinal(1), true},
		{Kelvory, ResourceIcon, Ordinal(5), true},
		{Kelvory, ResourceIcon, Ordinal(6), false},
		{Kelvory, ResourceIcon, "#5", true},
		{Kelvory, ResourceIcon, "#6", false},
		{Kelvory, ResourceIcon, "#", false},
		{Kelvory, ResourceIcon, "#1x", false},
		{Kelvory, ResourceIcon, "1", false},
		{Kelvory, ResourceGroupIcon, "GENERIC", true},
		{Kelvory, ResourceGroupIcon, "Small", true},
		{Kelvory, ResourceGroupIcon, Ordinal(1), false},
		{Kelvory, ResourceDialog, "LineBox", false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "type " << c.type << " name "
			<< (reinterpret_cast<uintptr_t>(c.name) < 0x10000 ? "ordinal" : c.name));
		const unsigned char *data = nullptr;
		size_t size = 0xEEEE;
		EXPECT_EQ(FindResourceData(c.file, c.type, c.name, &data, &size), c.found);
		if (c.found) {
			EXPECT_GE(data, c.file.bytes);
			EXPECT_LE(data + size, c.file.bytes + c.file.size);
		}
	}
}

TEST(Resource, MissingResourcesLeaveTheOutputsAlone)
{
	MenuItemData menu;
	menu.text = "sentinel";
	std::vector<AccelEntry> table(1, AccelEntry{0xEE, 0xEEEE, 0xEEEE});
	DialogTemplate dialog;
	dialog.caption = "sentinel";
	std::vector<IconImage> images(1);
	EXPECT_FALSE(LoadMenuData("AboutBox", &menu));
	EXPECT_FALSE(LoadAccelData("Kelvory", &table));
	EXPECT_FALSE(LoadDialogData("ConfigBox", &dialog));
	EXPECT_FALSE(LoadIconData("Generic", &images));
	EXPECT_EQ(menu.text, "sentinel");
	ASSERT_EQ(table.size(), 1u);
	EXPECT_EQ(table[0].key, 0xEEEE);
	EXPECT_EQ(dialog.caption, "sentinel");
	EXPECT_EQ(images.size(), 1u);
}

TEST(Resource, TextsInWindows1252)
{
	static const struct {
		unsigned short wide;
		unsigned char ansi;
	} cases[] = {
		{0x0041, 'A'}, {0x0026, '&'}, {0x007F, 0x7F}, {0x00A0, 0xA0}, {0x00E9, 0xE9}, {0x00FF, 0xFF},
		{0x20AC, 0x80}, {0x201A, 0x82}, {0x2026, 0x85}, {0x2122, 0x99}, {0x0153, 0x9C}, {0x0178, 0x9F},
		{0x0081, 0x81}, {0x009D, 0x9D}, {0x0080, '?'}, {0x0085, '?'}, {0x009F, '?'}, {0x0100, '?'},
		{0x4E2D, '?'}, {0xFFFD, '?'},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.wide);
		EXPECT_EQ(static_cast<unsigned char>(AnsiFromUnicode(c.wide)), c.ansi);
	}
}

// A nested popup, a separator, a character outside Windows-1252 written as
// a surrogate pair, and the euro sign.
TEST(Resource, HandMadeMenuWithNestingAndConversions)
{
	Bytes b;
	b.W(0).W(0);
	b.W(0x10).S(u"&Top");
	b.W(0).W(7).S(u"\u20AC uro");
	b.W(0).W(0).S(u"");
	b.W(0x10 | 0x80).S(u"Sub");
	b.W(0x80).W(8).S(u"a\U0001F600b");
	b.W(0x80).W(9).S(u"Last");
	MenuItemData menu;
	ASSERT_TRUE(ParseMenuTemplate(b.v.data(), b.v.size(), &menu));
	ASSERT_EQ(menu.items.size(), 2u);
	const MenuItemData &top = menu.items[0];
	EXPECT_EQ(top.text, "&Top");
	ASSERT_EQ(top.items.size(), 3u);
	EXPECT_EQ(top.items[0].text, "\x80 uro");
	EXPECT_EQ(top.items[0].id, 7u);
	EXPECT_EQ(top.items[1].text, "");
	EXPECT_EQ(top.items[1].id, 0u);
	EXPECT_TRUE(top.items[2].popup);
	ASSERT_EQ(top.items[2].items.size(), 1u);
	EXPECT_EQ(top.items[2].items[0].text, "a?b");
	EXPECT_EQ(top.items[2].items[0].id, 8u);
	EXPECT_EQ(menu.items[1].text, "Last");
	EXPECT_EQ(menu.items[1].id, 9u);
	EXPECT_FALSE(menu.items[1].popup);
}

// The extended template: a help id, swapped styles, a DWORD control id, a
// font with weight and charset, a class by name, an ordinal title and
// creation data.
TEST(Resource, HandMadeExtendedDialog)
{
	Bytes b;
	b.W(1).W(0xFFFF).D(0).D(0).D(DS_SETFONT | WS_CAPTION).W(2).W(1).W(2).W(100).W(50);
	b.W(0).W(0).S(u"Caf\u00e9").W(9).W(400).W(0x0100).S(u"MS Shell Dlg");
	b.Align().D(0).D(0).D(Child).W(3).W(static_cast<unsigned short>(-4)).W(20).W(10).D(0xFFFFFFFF);
	b.S(u"SysLink").W(0xFFFF).W(5).W(2).W(0xABCD);
	b.Align().D(0).D(0).D(Child | WS_TABSTOP).W(1).W(1).W(1).W(1).D(1000);
	b.W(0xFFFF).W(0x0085).S(u"").W(0);
	DialogTemplate t;
	ASSERT_TRUE(ParseDialogTemplate(b.v.data(), b.v.size(), &t));
	EXPECT_EQ(t.style, DS_SETFONT | WS_CAPTION);
	EXPECT_EQ(t.cx, 100);
	EXPECT_EQ(t.caption, "Caf\xe9");
	EXPECT_EQ(t.pointSize, 9);
	EXPECT_EQ(t.fontName, "MS Shell Dlg");
	ASSERT_EQ(t.items.size(), 2u);
	EXPECT_EQ(t.items[0].className, "SysLink");
	EXPECT_EQ(t.items[0].text, "#5");
	EXPECT_EQ(t.items[0].id, -1);
	EXPECT_EQ(t.items[0].y, -4);
	EXPECT_EQ(t.items[0].style, Child);
	EXPECT_EQ(t.items[1].className, "ComboBox");
	EXPECT_EQ(t.items[1].id, 1000);
	EXPECT_EQ(t.items[1].style, Child | WS_TABSTOP);
}

// Each template, cut short at every length, is refused; the whole .res cut
// short loses its last resource.
TEST(Resource, EveryTruncationIsRefused)
{
	typedef bool (*Parse)(const unsigned char *, size_t);
	static const struct {
		ResourceFile file;
		unsigned type;
		const char *name;
		Parse parse;
	} cases[] = {
		{Zendrel, ResourceMenu, "Zendrel",
			[](const unsigned char *d, size_t n) { MenuItemData m; return ParseMenuTemplate(d, n, &m); }},
		{Zendrel, ResourceAccelerator, "Zendrel",
			[](const unsigned char *d, size_t n) { std::vector<AccelEntry> a; return ParseAccelTable(d, n, &a); }},
		{Zendrel, ResourceDialog, "AboutBox",
			[](const unsigned char *d, size_t n) { DialogTemplate t; return ParseDialogTemplate(d, n, &t); }},
		{Kelvory, ResourceDialog, "AddrBox",
			[](const unsigned char *d, size_t n) { DialogTemplate t; return ParseDialogTemplate(d, n, &t); }},
		{Kelvory, ResourceGroupIcon, "Generic", [](const unsigned char *d, size_t n) {
			 std::vector<IconImage> i;
			 return ParseIconGroup(Kelvory, d, n, &i);
		 }},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const unsigned char *data;
		size_t size;
		ASSERT_TRUE(FindResourceData(c.file, c.type, c.name, &data, &size));
		ASSERT_TRUE(c.parse(Cut(data, size).get(), size));
		for (size_t n = 0; n < size; n++)
			EXPECT_FALSE(c.parse(Cut(data, n).get(), n)) << "cut at " << n;
	}
	// zendrel's accelerators are the last record of its file.
	for (size_t n = 0; n < Zendrel.size; n++) {
		std::unique_ptr<unsigned char[]> copy = Cut(Zendrel.bytes, n);
		std::vector<AccelEntry> table;
		EXPECT_FALSE(LoadAccelData(ResourceFile{copy.get(), n}, "Zendrel", &table)) << "cut at " << n;
	}
}

TEST(Resource, BogusCountsAndSizesAreRefused)
{
	Bytes deep;
	deep.W(0).W(0);
	for (int i = 0; i < 40; i++)
		deep.W(0x10 | 0x80).S(u"x");
	deep.W(0x80).W(1).S(u"y");
	// A GRPICONDIRENTRY of a 16 by 16, 16-colour image.
	static const auto Entry = [](Bytes &b, unsigned id) { return b.W(0x1010).W(16).W(1).W(4).D(0x128).W(id); };
	Bytes groupOfTwoWithOne, groupOfNone, groupWrongType, groupMissingIcon;
	Entry(groupOfTwoWithOne.W(0).W(1).W(2), 5);
	groupOfNone.W(0).W(1).W(0);
	Entry(groupWrongType.W(0).W(2).W(1), 5);
	Entry(groupMissingIcon.W(0).W(1).W(1), 77);
	Bytes dialogManyItems, dialogLongData, dialogNoTitleEnd;
	dialogManyItems.D(0).D(0).W(0xFFFF).W(0).W(0).W(10).W(10).W(0).W(0).S(u"").Align();
	for (int i = 0; i < 8; i++)
		dialogManyItems.D(0).D(0).W(0).W(0).W(1).W(1).W(1).W(0xFFFF).W(0x80).W(0).W(0).Align();
	dialogLongData.D(0).D(0).W(1).W(0).W(0).W(10).W(10).W(0).W(0).S(u"").Align();
	dialogLongData.D(0).D(0).W(0).W(0).W(1).W(1).W(1).W(0xFFFF).W(0x80).W(0).W(200).W(0);
	dialogNoTitleEnd.D(0).D(0).W(0).W(0).W(0).W(10).W(10).W(0).W(0).W('T').W('x');
	Bytes accelNoEnd, menuExtended, menuPastHeader;
	accelNoEnd.W(1).W(0x71).W(102).W(0).W(0).W('a').W(101).W(0);
	menuExtended.W(1).W(4).D(0).W(0x80).W(1).S(u"x");
	menuPastHeader.W(0).W(100).W(0x80).W(1).S(u"x");
	Bytes resSmallHeader, resLongHeader, resLongData, resNameRunsOn;
	resSmallHeader.D(0).D(4).D(0).D(0);
	resLongHeader.D(0).D(0x1000).W(0xFFFF).W(4).W(0xFFFF).W(1).D(0).D(0).D(0).D(0);
	resLongData.D(0x1000).D(0x20).W(0xFFFF).W(4).W(0xFFFF).W(1).D(0).D(0).D(0).D(0);
	resNameRunsOn.D(0).D(0x10).W(0xFFFF).W(4).W('A').W('B');

	typedef bool (*Parse)(const Bytes &);
	const Parse group = [](const Bytes &b) {
		std::vector<IconImage> i;
		return ParseIconGroup(Kelvory, Cut(b.v.data(), b.v.size()).get(), b.v.size(), &i);
	};
	const Parse dialog = [](const Bytes &b) {
		DialogTemplate t;
		return ParseDialogTemplate(Cut(b.v.data(), b.v.size()).get(), b.v.size(), &t);
	};
	const Parse menu = [](const Bytes &b) {
		MenuItemData m;
		return ParseMenuTemplate(Cut(b.v.data(), b.v.size()).get(), b.v.size(), &m);
	};
	const Parse accel = [](const Bytes &b) {
		std::vector<AccelEntry> a;
		return ParseAccelTable(Cut(b.v.data(), b.v.size()).get(), b.v.size(), &a);
	};
	const Parse res = [](const Bytes &b) {
		std::unique_ptr<unsigned char[]> copy = Cut(b.v.data(), b.v.size());
		MenuItemData m;
		return LoadMenuData(ResourceFile{copy.get(), b.v.size()}, Ordinal(1), &m);
	};
	const struct {
		const char *what;
		Parse parse;
		const Bytes &bytes;
	} cases[] = {
		{"menu nested past any sense", menu, deep},
		{"menu in the extended format", menu, menuExtended},
		{"menu header longer than the menu", menu, menuPastHeader},
		{"accelerator table without its last entry", accel, accelNoEnd},
		{"icon group counting two, holding one", group, groupOfTwoWithOne},
		{"icon group of no image", group, groupOfNone},
		{"icon group of type 2", group, groupWrongType},
		{"icon group naming an icon not in the file", group, groupMissingIcon},
		{"dialog counting 0xFFFF items, holding 8", dialog, dialogManyItems},
		{"dialog item with creation data past the end", dialog, dialogLongData},
		{"dialog caption without its end", dialog, dialogNoTitleEnd},
		{"res header smaller than its sizes", res, resSmallHeader},
		{"res header past the end", res, resLongHeader},
		{"res data past the end", res, resLongData},
		{"res name running past its header", res, resNameRunsOn},
	};
	for (const auto &c : cases)
		EXPECT_FALSE(c.parse(c.bytes)) << c.what;

	// The same shapes made whole are read, so each case above fails for its
	// one fault.
	Bytes groupOfOne, dialogEightItems, accelWithEnd;
	Entry(groupOfOne.W(0).W(1).W(1), 5);
	dialogEightItems.v = dialogManyItems.v;
	dialogEightItems.v[8] = 8;
	dialogEightItems.v[9] = 0;
	accelWithEnd.v = accelNoEnd.v;
	accelWithEnd.v[8] = 0x80;
	EXPECT_TRUE(group(groupOfOne));
	EXPECT_TRUE(dialog(dialogEightItems));
	EXPECT_TRUE(accel(accelWithEnd));
}

}  // namespace
