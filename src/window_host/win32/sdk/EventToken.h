// MinGW ships this header of the Windows SDK in lower case; WebView2.h asks for it by its
// mixed-case name.
#include <eventtoken.h>
