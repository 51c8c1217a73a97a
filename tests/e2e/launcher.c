// A desktop's launcher in miniature: asks the Wayland compositor for an
// activation token and runs a program with it in XDG_ACTIVATION_TOKEN, as a
// dock or menu does when the user starts a program. It holds its connection
// until the program ends, and ends with the program's exit status.
//   launcher PROGRAM [ARGUMENT...]
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wayland-client.h>
#include "xdg-activation-v1-client-protocol.h"

static struct xdg_activation_v1 *activation;
static char *token;

static void OnGlobal(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
		     uint32_t version)
{
	if (strcmp(interface, xdg_activation_v1_interface.name) == 0)
		activation = wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1);
}

static void OnGlobalRemove(void *data, struct wl_registry *registry, uint32_t name)
{
}

static void OnToken(void *data, struct xdg_activation_token_v1 *request, const char *name)
{
	token = strdup(name);
}

static const struct wl_registry_listener registryListener = { OnGlobal, OnGlobalRemove };
static const struct xdg_activation_token_v1_listener tokenListener = { OnToken };

int main(int argc, char **argv)
{
	struct wl_display *display = wl_display_connect(NULL);
	int status;

	if (argc < 2 || !display) {
		fprintf(stderr, "usage: launcher PROGRAM [ARGUMENT...], in a Wayland session\n");
		return 2;
	}
	wl_registry_add_listener(wl_display_get_registry(display), &registryListener, NULL);
	wl_display_roundtrip(display);
	if (!activation) {
		fprintf(stderr, "launcher: the compositor offers no xdg_activation_v1\n");
		return 2;
	}
	struct xdg_activation_token_v1 *request = xdg_activation_v1_get_activation_token(activation);
	xdg_activation_token_v1_add_listener(request, &tokenListener, NULL);
	xdg_activation_token_v1_commit(request);
	while (!token && wl_display_dispatch(display) != -1)
		;
	if (!token)
		return 2;
	pid_t child = fork();
	if (child == 0) {
		setenv("XDG_ACTIVATION_TOKEN", token, 1);
		execvp(argv[1], argv + 1);
		_exit(127);
	}
	if (child < 0 || waitpid(child, &status, 0) < 0)
		return 2;
	wl_display_disconnect(display);
	return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
