// Reading the program's resources from the .res bytes that windres made:
// finding a resource by type and name, and the menu, accelerator, dialog and
// icon group formats as Win32 documents them. All numbers are little-endian
// and all texts UTF-16; texts come out in Windows-1252, the programs' "A" side.
#include "resource.h"
#include "codepage.h"

#include <cstdint>
#include <strings.h>
#include <utility>

namespace {

const unsigned MenuPopup = 0x10;
const unsigned MenuEnd = 0x80;
const unsigned AccelLast = 0x80;
const unsigned DialogSetFont = 0x40;
// Deeper menus than this are taken for damaged data rather than recursed into.
const int MaxMenuDepth = 16;

// A walk over a span: the position, the bytes left, and the span's start so
// that alignment is measured from the start of the resource.
struct Reader {
	const unsigned char *start;
	const unsigned char *p;
	size_t left;

	Reader(const unsigned char *data, size_t size) : start(data), p(data), left(size) {}

	bool Skip(size_t n)
	{
		if (n > left)
			return false;
		p += n;
		left -= n;
		return true;
	}
	bool Align(size_t n)
	{
		size_t offset = static_cast<size_t>(p - start);
		return Skip((n - offset % n) % n);
	}
	bool Byte(unsigned *v)
	{
		if (left < 1)
			return false;
		*v = p[0];
		return Skip(1);
	}
	bool Word(unsigned *v)
	{
		if (left < 2)
			return false;
		*v = p[0] | p[1] << 8;
		return Skip(2);
	}
	bool Short(int *v)
	{
		unsigned w;
		if (!Word(&w))
			return false;
		*v = static_cast<short>(w);
		return true;
	}
	bool Dword(unsigned *v)
	{
		if (left < 4)
			return false;
		*v = p[0] | p[1] << 8 | p[2] << 16 | static_cast<unsigned>(p[3]) << 24;
		return Skip(4);
	}
};

// A zero-terminated UTF-16 string. A surrogate pair is one character, so it
// becomes one '?'.
bool ReadString(Reader &r, std::string *text)
{
	text->clear();
	bool afterHigh = false;
	for (;;) {
		unsigned c;
		if (!r.Word(&c))
			return false;
		if (c == 0)
			return true;
		bool low = c >= 0xDC00 && c <= 0xDFFF;
		if (!(low && afterHigh))
			text->push_back(AnsiFromUnicode(c));
		afterHigh = c >= 0xD800 && c <= 0xDBFF;
	}
}

// A name or ordinal: 0xFFFF then the ordinal, or a string (possibly empty).
struct NameOrOrdinal {
	bool isOrdinal = false;
	unsigned ordinal = 0;
	std::string text;
};

bool ReadNameOrOrdinal(Reader &r, NameOrOrdinal *id)
{
	unsigned first;
	if (r.left < 2)
		return false;
	first = r.p[0] | r.p[1] << 8;
	id->isOrdinal = first == 0xFFFF;
	if (id->isOrdinal) {
		id->text.clear();
		return r.Skip(2) && r.Word(&id->ordinal);
	}
	return ReadString(r, &id->text);
}

// A resource name as FindResource takes it: an ordinal in the pointer
// itself, "#n", or a string.
bool NameMatches(const char *name, const NameOrOrdinal &id)
{
	uintptr_t value = reinterpret_cast<uintptr_t>(name);
	if (value < 0x10000)
		return id.isOrdinal && id.ordinal == value;
	if (name[0] == '#') {
		unsigned ordinal = 0;
		const char *s = name + 1;
		if (*s == '\0')
			return false;
		for (; *s; s++) {
			if (*s < '0' || *s > '9' || ordinal > 0xFFFF)
				return false;
			ordinal = ordinal * 10 + (*s - '0');
		}
		return id.isOrdinal && id.ordinal == ordinal;
	}
	return !id.isOrdinal && strcasecmp(id.text.c_str(), name) == 0;
}

bool ReadMenuItems(Reader &r, int depth, std::vector<MenuItemData> *items)
{
	if (depth > MaxMenuDepth)
		return false;
	for (;;) {
		MenuItemData item;
		unsigned flags;
		if (!r.Word(&flags))
			return false;
		item.popup = (flags & MenuPopup) != 0;
		// Only a normal item carries an id; a popup's is its submenu.
		if (!item.popup && !r.Word(&item.id))
			return false;
		if (!ReadString(r, &item.text))
			return false;
		if (item.popup && !ReadMenuItems(r, depth + 1, &item.items))
			return false;
		items->push_back(std::move(item));
		if (flags & MenuEnd)
			return true;
	}
}

std::string OrdinalText(unsigned ordinal)
{
	return "#" + std::to_string(ordinal);
}

// A predefined class by its atom (0x0080 on) or by its name in any case:
// windres writes CONTROL's "Button" as the string "BUTTON", and Win32 class
// names do not depend on case, so both come out as the one spelling.
std::string ClassName(const NameOrOrdinal &id)
{
	static const char *const predefined[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};
	const unsigned count = sizeof predefined / sizeof predefined[0];
	if (id.isOrdinal)
		return id.ordinal >= 0x80 && id.ordinal < 0x80 + count ? predefined[id.ordinal - 0x80]
			: OrdinalText(id.ordinal);
	for (const char *name : predefined)
		if (strcasecmp(id.text.c_str(), name) == 0)
			return name;
	return id.text;
}

// The three arrays after an item's fixed fields: class, title, creation data.
bool ReadItemTail(Reader &r, DialogItem *item)
{
	NameOrOrdinal cls, title;
	unsigned extra;
	if (!ReadNameOrOrdinal(r, &cls) || !ReadNameOrOrdinal(r, &title) || !r.Word(&extra) || !r.Skip(extra))
		return false;
	item->className = ClassName(cls);
	item->text = title.isOrdinal ? OrdinalText(title.ordinal) : title.text;
	return true;
}

// DLGITEMTEMPLATE: a WORD id, so a static's 0xFFFF reads as -1.
bool ReadItem(Reader &r, DialogItem *item)
{
	unsigned exStyle;
	int id;
	if (!r.Align(4) || !r.Dword(&item->style) || !r.Dword(&exStyle) || !r.Short(&item->x) || !r.Short(&item->y)
		|| !r.Short(&item->cx) || !r.Short(&item->cy) || !r.Short(&id))
		return false;
	item->id = id;
	return ReadItemTail(r, item);
}

// DLGITEMTEMPLATEEX: a help id first, the styles swapped, a DWORD id.
bool ReadItemEx(Reader &r, DialogItem *item)
{
	unsigned helpId, exStyle, id;
	if (!r.Align(4) || !r.Dword(&helpId) || !r.Dword(&exStyle) || !r.Dword(&item->style) || !r.Short(&item->x)
		|| !r.Short(&item->y) || !r.Short(&item->cx) || !r.Short(&item->cy) || !r.Dword(&id))
		return false;
	item->id = static_cast<int>(id);
	return ReadItemTail(r, item);
}

const char *Ordinal(unsigned id)
{
	return reinterpret_cast<const char *>(static_cast<uintptr_t>(id));
}

}  // namespace

ResourceFile ProgramResourceFile()
{
	if (!&ProgramResourcesSize)
		return ResourceFile{nullptr, 0};
	return ResourceFile{ProgramResources, static_cast<size_t>(ProgramResourcesSize)};
}

bool FindResourceData(ResourceFile file, unsigned type, const char *name, const unsigned char **data, size_t *size)
{
	size_t offset = 0;
	// Fewer than a header's two sizes at the end is padding, not a record.
	while (file.size - offset >= 8) {
		Reader r(file.bytes + offset, file.size - offset);
		unsigned dataSize, headerSize;
		NameOrOrdinal recordType, recordName;
		r.Dword(&dataSize);
		r.Dword(&headerSize);
		size_t left = file.size - offset;
		if (headerSize < 8 || headerSize > left || dataSize > left - headerSize)
			return false;
		Reader header(file.bytes + offset + 8, headerSize - 8);
		if (!ReadNameOrOrdinal(header, &recordType) || !ReadNameOrOrdinal(header, &recordName))
			return false;
		if (recordType.isOrdinal && recordType.ordinal == type && NameMatches(name, recordName)) {
			*data = file.bytes + offset + headerSize;
			*size = dataSize;
			return true;
		}
		size_t next = headerSize + dataSize;
		next += (4 - next % 4) % 4;
		if (next >= left)
			return false;
		offset += next;
	}
	return false;
}

bool ParseMenuTemplate(const unsigned char *data, size_t size, MenuItemData *menu)
{
	Reader r(data, size);
	unsigned version, headerSize;
	MenuItemData root;
	// Version 1 would be the extended template, which the programs do not use.
	if (!r.Word(&version) || !r.Word(&headerSize) || version != 0 || !r.Skip(headerSize))
		return false;
	root.popup = true;
	if (!ReadMenuItems(r, 0, &root.items))
		return false;
	*menu = std::move(root);
	return true;
}

bool ParseAccelTable(const unsigned char *data, size_t size, std::vector<AccelEntry> *table)
{
	Reader r(data, size);
	std::vector<AccelEntry> entries;
	for (;;) {
		unsigned flags, key, command, padding;
		if (!r.Word(&flags) || !r.Word(&key) || !r.Word(&command) || !r.Word(&padding))
			return false;
		entries.push_back(AccelEntry{static_cast<unsigned char>(flags & ~AccelLast & 0xFF),
			static_cast<unsigned short>(key), static_cast<unsigned short>(command)});
		if (flags & AccelLast)
			break;
	}
	*table = std::move(entries);
	return true;
}

bool ParseDialogTemplate(const unsigned char *data, size_t size, DialogTemplate *dialog)
{
	Reader r(data, size);
	DialogTemplate t;
	NameOrOrdinal menu, cls;
	unsigned exStyle, count, version = 0, signature = 0, helpId;
	if (size >= 4) {
		Reader peek(data, size);
		peek.Word(&version);
		peek.Word(&signature);
	}
	bool extended = version == 1 && signature == 0xFFFF;
	if (extended) {
		if (!r.Skip(4) || !r.Dword(&helpId) || !r.Dword(&exStyle) || !r.Dword(&t.style))
			return false;
	} else if (!r.Dword(&t.style) || !r.Dword(&exStyle)) {
		return false;
	}
	if (!r.Word(&count) || !r.Short(&t.x) || !r.Short(&t.y) || !r.Short(&t.cx) || !r.Short(&t.cy)
		|| !ReadNameOrOrdinal(r, &menu) || !ReadNameOrOrdinal(r, &cls) || !ReadString(r, &t.caption))
		return false;
	if (t.style & DialogSetFont) {
		unsigned pointSize, weight, italicAndCharset;
		if (!r.Word(&pointSize))
			return false;
		if (extended && (!r.Word(&weight) || !r.Word(&italicAndCharset)))
			return false;
		if (!ReadString(r, &t.fontName))
			return false;
		t.pointSize = static_cast<int>(pointSize);
	}
	// Each item takes at least its fixed fields, so a count beyond the bytes
	// left is refused before anything is reserved for it.
	if (count > r.left / 18)
		return false;
	t.items.resize(count);
	for (DialogItem &item : t.items)
		if (!(extended ? ReadItemEx(r, &item) : ReadItem(r, &item)))
			return false;
	*dialog = std::move(t);
	return true;
}

bool ParseIconGroup(ResourceFile file, const unsigned char *data, size_t size, std::vector<IconImage> *images)
{
	Reader r(data, size);
	unsigned reserved, type, count;
	std::vector<IconImage> result;
	if (!r.Word(&reserved) || !r.Word(&type) || !r.Word(&count) || type != 1 || count == 0)
		return false;
	for (unsigned i = 0; i < count; i++) {
		unsigned width, height, colors, zero, planes, bitCount, bytes, id;
		const unsigned char *bits;
		size_t bitsSize;
		if (!r.Byte(&width) || !r.Byte(&height) || !r.Byte(&colors) || !r.Byte(&zero) || !r.Word(&planes)
			|| !r.Word(&bitCount) || !r.Dword(&bytes) || !r.Word(&id))
			return false;
		if (!FindResourceData(file, ResourceIcon, Ordinal(id), &bits, &bitsSize))
			return false;
		IconImage image;
		image.width = width ? static_cast<int>(width) : 256;
		image.height = height ? static_cast<int>(height) : 256;
		image.bitCount = static_cast<int>(bitCount);
		// ICONDIR for one image, its ICONDIRENTRY pointing just past itself,
		// then the image: the layout of an .ico file on disk.
		size_t length = bitsSize;
		const unsigned char head[22] = {
			0, 0, 1, 0, 1, 0,
			static_cast<unsigned char>(width), static_cast<unsigned char>(height),
			static_cast<unsigned char>(colors), 0,
			static_cast<unsigned char>(planes), static_cast<unsigned char>(planes >> 8),
			static_cast<unsigned char>(bitCount), static_cast<unsigned char>(bitCount >> 8),
			static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
			static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24),
			22, 0, 0, 0,
		};
		image.ico.assign(head, head + sizeof head);
		image.ico.insert(image.ico.end(), bits, bits + bitsSize);
		result.push_back(std::move(image));
	}
	*images = std::move(result);
	return true;
}

// Finds a resource of a type by name and hands its bytes to its parser.
template <typename Parse>
static bool LoadResource(ResourceFile file, unsigned type, const char *name, Parse parse)
{
	const unsigned char *data;
	size_t size;
	return FindResourceData(file, type, name, &data, &size) && parse(data, size);
}

bool LoadMenuData(ResourceFile file, const char *name, MenuItemData *menu)
{
	return LoadResource(file, ResourceMenu, name,
			    [&](const unsigned char *d, size_t n) { return ParseMenuTemplate(d, n, menu); });
}

bool LoadAccelData(ResourceFile file, const char *name, std::vector<AccelEntry> *table)
{
	return LoadResource(file, ResourceAccelerator, name,
			    [&](const unsigned char *d, size_t n) { return ParseAccelTable(d, n, table); });
}

bool LoadDialogData(ResourceFile file, const char *name, DialogTemplate *dialog)
{
	return LoadResource(file, ResourceDialog, name,
			    [&](const unsigned char *d, size_t n) { return ParseDialogTemplate(d, n, dialog); });
}

bool LoadIconData(ResourceFile file, const char *name, std::vector<IconImage> *images)
{
	return LoadResource(file, ResourceGroupIcon, name,
			    [&](const unsigned char *d, size_t n) { return ParseIconGroup(file, d, n, images); });
}

bool LoadMenuData(const char *name, MenuItemData *menu)
{
	return LoadMenuData(ProgramResourceFile(), name, menu);
}

bool LoadAccelData(const char *name, std::vector<AccelEntry> *table)
{
	return LoadAccelData(ProgramResourceFile(), name, table);
}

bool LoadDialogData(const char *name, DialogTemplate *dialog)
{
	return LoadDialogData(ProgramResourceFile(), name, dialog);
}

bool LoadIconData(const char *name, std::vector<IconImage> *images)
{
	return LoadIconData(ProgramResourceFile(), name, images);
}
