#pragma once

#include <algorithm>
#include <iterator>
#include <type_traits>

namespace Velnor::Util
{
	/** Joins the lists of a container in its iteration order.
	 *
	 * For a QMap of lists that is ascending key order. An empty container
	 * gives an empty list.
	 */
	template<typename Container>
	auto Concat (const Container& lists)
	{
		std::decay_t<decltype (*std::begin (lists))> result;
		for (const auto& list : lists)
			std::copy (std::begin (list), std::end (list), std::back_inserter (result));
		return result;
	}
}
