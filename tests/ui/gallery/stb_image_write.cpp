// The one definition of the PNG writer the gallery uses.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
