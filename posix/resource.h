// The program's resources: the .res file that windres makes from the .rc,
// embedded in the binary, and readers of the documented binary formats in
// it (menu, accelerator table, dialog template, icon group). Every reader
// works on a byte span, checks each read against its end, and answers false
// for data that does not hold together.
#ifndef POSIX_RESOURCE_H
#define POSIX_RESOURCE_H

#include <stddef.h>
#include <string>
#include <vector>

// Defined by the source that the build generates from the program's .res.
// Weak, as a program may have no resource script at all.
extern const unsigned char ProgramResources[] __attribute__((weak));
extern const unsigned long ProgramResourcesSize __attribute__((weak));

enum : unsigned {
	ResourceIcon = 3,
	ResourceMenu = 4,
	ResourceDialog = 5,
	ResourceAccelerator = 9,
	ResourceGroupIcon = 14,
};

// A whole .res file: RESOURCEHEADER records, each on a DWORD boundary.
struct ResourceFile {
	const unsigned char *bytes;
	size_t size;
};

ResourceFile ProgramResourceFile();

// Finds a resource by type and name. A name below 0x10000 as a pointer
// value (MAKEINTRESOURCE) or written "#123" is an ordinal; any other name is
// compared with the stored one without regard to case, as FindResource does.
bool FindResourceData(ResourceFile file, unsigned type, const char *name, const unsigned char **data,
	size_t *size);

// A menu item; the root of a template stands for the menu bar itself (no
// text, popup, the bar's entries as its items). Texts keep their '&'.
struct MenuItemData {
	std::string text;
	unsigned id = 0;
	std::vector<MenuItemData> items;
	bool popup = false;
};

// One entry of an accelerator table; flags are the FVIRTKEY (0x01), FSHIFT,
// FCONTROL and FALT (0x10) bits, without the mark of the table's last entry.
struct AccelEntry {
	unsigned char flags;
	unsigned short key;
	unsigned short command;
};

struct DialogItem {
	unsigned style = 0;
	int x = 0, y = 0, cx = 0, cy = 0;
	int id = 0;  // signed: a static's -1 stays -1
	std::string className;  // "Button", "Edit", "Static", ... or the template's own name
	std::string text;  // an ordinal title (an icon's) reads "#n"
};

struct DialogTemplate {
	unsigned style = 0;
	int x = 0, y = 0, cx = 0, cy = 0;
	std::string caption;
	int pointSize = 0;  // 0 when the template names no font (no DS_SETFONT)
	std::string fontName;
	std::vector<DialogItem> items;
};

// One image of an icon group, as a standalone one-image .ico file that an
// image loader reads as it is. A width or height of 256 is stored as 0.
struct IconImage {
	int width = 0, height = 0, bitCount = 0;
	std::vector<unsigned char> ico;
};

bool ParseMenuTemplate(const unsigned char *data, size_t size, MenuItemData *menu);
bool ParseAccelTable(const unsigned char *data, size_t size, std::vector<AccelEntry> *table);
bool ParseDialogTemplate(const unsigned char *data, size_t size, DialogTemplate *dialog);
// The group's images are RT_ICON resources of the same file, by ordinal.
bool ParseIconGroup(ResourceFile file, const unsigned char *data, size_t size, std::vector<IconImage> *images);

bool LoadMenuData(ResourceFile file, const char *name, MenuItemData *menu);
bool LoadAccelData(ResourceFile file, const char *name, std::vector<AccelEntry> *table);
bool LoadDialogData(ResourceFile file, const char *name, DialogTemplate *dialog);
bool LoadIconData(ResourceFile file, const char *name, std::vector<IconImage> *images);

// The same on the program's own resources.
bool LoadMenuData(const char *name, MenuItemData *menu);
bool LoadAccelData(const char *name, std::vector<AccelEntry> *table);
bool LoadDialogData(const char *name, DialogTemplate *dialog);
bool LoadIconData(const char *name, std::vector<IconImage> *images);

#endif
