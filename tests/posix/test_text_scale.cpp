// One window at the desktop's text scale that text_scale.sh set up: whatever
// the font resolution, even a mistaken one, the program's world stays 96 dpi
// and the window shows at its size times the scale ($TEXT_SCALE), clamped.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include "testing.h"

static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
	return DefWindowProcA(window, message, wParam, lParam);
}

static int Shown(int programPixels)
{
	return (int)std::lround(programPixels * atof(getenv("TEXT_SCALE")));
}

TEST(TextScale, WindowShowsAtItsSizeTimesTheClampedScale)
{
	WNDCLASSA wc = {};
	RECT shown = {}, told = {};
	TEXTMETRICA tm = {};

	wc.lpfnWndProc = WindowProc;
	wc.lpszClassName = "ScaleTest";
	ASSERT_TRUE(RegisterClassA(&wc));
	HWND window = CreateWindowExA(0, "ScaleTest", "Scale", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 10, 450, 144,
				      NULL, NULL, NULL, NULL);
	ASSERT_TRUE(window);
	ASSERT_TRUE(PumpUntil([&] { return RectOnScreen(window, &shown); }, 3000)) << "the window does not show";
	PumpUntilIdle();
	ASSERT_TRUE(RectOnScreen(window, &shown));
	ASSERT_TRUE(GetWindowRect(window, &told));
	EXPECT_EQ(told.right - told.left, 450);
	EXPECT_EQ(told.bottom - told.top, 144);
	EXPECT_EQ(told.left, 20);
	EXPECT_EQ(told.top, 10);
	EXPECT_EQ(shown.right - shown.left, Shown(450));
	EXPECT_EQ(shown.bottom - shown.top, Shown(144));
	EXPECT_EQ(shown.left, Shown(20));
	HDC dc = GetDC(window);
	ASSERT_TRUE(GetTextMetricsA(dc, &tm));
	ReleaseDC(window, dc);
	EXPECT_GT(tm.tmHeight, 10) << "the system font at 96 dpi";
	EXPECT_LT(tm.tmHeight, 24) << "the system font at 96 dpi";
	EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
	DestroyWindow(window);
}

int main(int argc, char **argv)
{
	testing::InitGoogleTest(&argc, argv);
	if (!getenv("TEXT_SCALE") || !TestStart()) {
		printf("SKIP: no display, or no TEXT_SCALE, to test with\n");
		return 77;
	}
	return RUN_ALL_TESTS();
}
