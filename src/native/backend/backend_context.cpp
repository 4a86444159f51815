// The listed apps and the mirror base of converted feeds.
#include "native/backend/backend_context.hpp"

#include "native/model/feed_source.hpp"

namespace marovela {

std::vector<const CatalogueEntry*> listed_apps() {
    std::vector<const CatalogueEntry*> listed;
    for (const CatalogueEntry& entry : catalogue())
        if (entry.id == "marovela-piano")
            listed.push_back(&entry);
    return listed;
}

Feed with_mirror_base(Feed feed, std::string_view feed_address) {
    if (!is_local_mirror_url(feed_address))
        return feed;
    // The authority follows "http://"; a query or a fragment takes no part in the base.
    const std::size_t authority_end = feed_address.find_first_of("/?#", 7);
    if (authority_end == std::string_view::npos || feed_address[authority_end] != '/') {
        feed.mirror_base = std::string(feed_address.substr(0, authority_end)) + "/";
        return feed;
    }
    const std::string_view path = feed_address.substr(0, feed_address.find_first_of("?#", authority_end));
    feed.mirror_base = std::string(path.substr(0, path.rfind('/') + 1));
    return feed;
}

}  // namespace marovela
