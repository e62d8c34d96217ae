// platform/net is where libcurl is spoken.
#include <curl/curl.h>
