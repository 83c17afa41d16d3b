#pragma once

#include <functional>
#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QPair>
#include <QSize>
#include "statistics.h"

namespace Velnor::Mirvast::Tessit
{
	/** A table of the page: its title and entries. */
	using Section_t = QPair<QString, Entries_t>;

	/** The speed-dial page as XHTML 1.0 Strict text: one table a section, each of
	 * at most 2 rows of 4 cells, a cell a link with its thumbnail and title.
	 */
	class PageWriter
	{
		Q_DECLARE_TR_FUNCTIONS (Velnor::Mirvast::Tessit::PageWriter)
	public:
		/** The thumbnail of an address, or a null image. */
		using Thumb_f = std::function<QImage (const QUrl&)>;

		static constexpr int Rows = 2;
		static constexpr int Columns = 4;

		static QString Write (const QList<Section_t>& sections, const Thumb_f& thumb, const QSize& thumbSize);
	};
}
