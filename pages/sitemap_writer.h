#pragma once
// sitemap.xml, written with `[site] url` in a folder with marks: the index and every month page
// with its last change, as the sitemap protocol (0.9) has it. A page's last change is the change
// time of the diary its days come from: mirelta.txt for the index and the diary's months, the
// kept month diary for another month, else the page as the output folder holds it.

#include "site_pages.h"

#include <ctime>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class FolderRun;
class LineSink;

struct SitemapEntry {
    std::string page;  // a page name in the output folder, such as "202612_1.html" (UTF-8)
    std::time_t lastChange = 0;
};

// Writes the sitemap of `entries`, each page's address joined to the site's `url`.
void writeSitemap(LineSink& out, std::string_view url, const std::vector<SitemapEntry>& entries);

// Adds sitemap.xml to `run`'s pages for the run's month pages (context.runMonthPages) and the
// index. Throws FileError naming the diary that cannot be read or the page that cannot be written.
void addSitemapPage(FolderRun& run, const std::map<PageMonth, KeptMonthDiary>& kept);
