#pragma once

#include <util/util/urlpairlisttype.h>

namespace Velnor::Mirvast::Tessit
{
	/** The custom sites: pairs of a site name and its address. */
	using AddrList_t = Util::UrlPairList_t;

	/** The meta-type name of AddrList_t in the settings. */
	inline const char AddrListTypeName [] = "Velnor::Mirvast::Tessit::AddrList_t";
}
