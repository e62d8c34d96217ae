// A tool speaking libcurl itself instead of through platform/net.
#include <curl/curl.h>
