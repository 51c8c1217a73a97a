// The toolkit's floor for start-up and memory: a bare GTK 3 window with a
// menu bar, which binds UDP port 67 once it is shown, as the tool does.
//   toolkit SECONDS    runs for that long, then exits
#include <gtk/gtk.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>

static void Bind(void)
{
	int s = socket(AF_INET, SOCK_DGRAM, 0);
	struct sockaddr_in local = { .sin_family = AF_INET, .sin_port = htons(67) };

	if (bind(s, (struct sockaddr *)&local, sizeof local) != 0) {
		perror("bind to port 67");
		exit(1);
	}
}

int main(int argc, char **argv)
{
	int seconds = argc == 2 ? atoi(argv[1]) : 0;

	g_setenv("GDK_GL", "disable", FALSE);	// as the programs start GTK
	if (seconds < 1 || !gtk_init_check(NULL, NULL)) {
		fprintf(stderr, "usage: toolkit SECONDS, on a display\n");
		return 2;
	}
	GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
	GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
	GtkWidget *bar = gtk_menu_bar_new(), *menu = gtk_menu_new();
	GtkWidget *file = gtk_menu_item_new_with_mnemonic("_File");
	gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_menu_item_new_with_mnemonic("_Configure"));
	gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_menu_item_new_with_mnemonic("E_xit"));
	gtk_menu_item_set_submenu(GTK_MENU_ITEM(file), menu);
	gtk_menu_shell_append(GTK_MENU_SHELL(bar), file);
	gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
	gtk_box_pack_start(GTK_BOX(box), gtk_drawing_area_new(), TRUE, TRUE, 0);
	gtk_container_add(GTK_CONTAINER(window), box);
	gtk_window_set_default_size(GTK_WINDOW(window), 450, 144);
	gtk_widget_show_all(window);
	Bind();
	g_timeout_add_seconds((guint)seconds, (GSourceFunc)gtk_main_quit, NULL);
	gtk_main();
	return 0;
}
