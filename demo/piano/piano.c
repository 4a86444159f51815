/* The demo mirror's stand-in for the piano app: a small Windows program with a
   window that names its version. When MAROVELA_DEMO_OPENED names a file, the
   program appends "opened {version}" to it first, so that a script can tell that
   the launcher's Open started this very copy. */
#include <windows.h>

#include <stdio.h>

static const char kTitle[] = "Marovela Piano (demo) " DEMO_VERSION;

static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        static const char text[] = "This is the demo piano app, version " DEMO_VERSION ".";
        TextOutA(dc, 24, 24, text, (int)(sizeof text - 1));
        EndPaint(window, &paint);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

static void note_opened(void) {
    char path[1024];
    DWORD length = GetEnvironmentVariableA("MAROVELA_DEMO_OPENED", path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return;
    FILE* file = fopen(path, "a");
    if (file == NULL)
        return;
    fprintf(file, "opened %s\n", DEMO_VERSION);
    fclose(file);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
    (void)previous;
    (void)command_line;
    note_opened();
    WNDCLASSA window_class = {0};
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursor(NULL, IDC_ARROW);
    window_class.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    window_class.lpszClassName = "MarovelaDemoPiano";
    if (!RegisterClassA(&window_class))
        return 1;
    HWND window = CreateWindowA(window_class.lpszClassName, kTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                480, 200, NULL, NULL, instance, NULL);
    if (window == NULL)
        return 1;
    ShowWindow(window, show);
    UpdateWindow(window);
    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
