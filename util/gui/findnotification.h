#pragma once

#include <memory>
#include <interfaces/core/icoreproxy.h>
#include "pagenotification.h"
#include "guiconfig.h"

class QShortcut;

namespace Velnor::Util
{
	/** A find bar below a page: pattern field, search options and result
	 * colouring. Its keys are the core's "Find.Show", "Find.Next" and
	 * "Find.Prev"; Escape closes it. Subclasses carry out the search.
	 */
	class UTIL_GUI_API FindNotification : public PageNotification
	{
		Q_OBJECT

		struct Form;
		const std::unique_ptr<Form> Ui_;
		QShortcut * const EscShortcut_;
	public:
		enum FindFlag
		{
			FindNoFlags = 0x0,
			CaseSensitive = 0x1,
			SearchBackwards = 0x2,
			WrapAround = 0x4
		};
		Q_DECLARE_FLAGS (FindFlags, FindFlag)

		FindNotification (const ICoreProxy_ptr& proxy, QWidget *page);
		~FindNotification () override;

		void SetEscCloses (bool closes);

		void SetText (const QString& text);
		QString GetText () const;

		/** Colours the pattern field after a search.
		 */
		void SetSuccessful (bool success);

		/** The options of the check boxes; never SearchBackwards.
		 */
		FindFlags GetFlags () const;
	protected:
		/** One search step; reports the outcome with SetSuccessful.
		 */
		virtual void handleNext (const QString& text, FindFlags flags) = 0;
	public slots:
		void findNext ();
		void findPrevious ();
		void clear ();
		virtual void reject ();
	private slots:
		void on_Pattern__textChanged (const QString& text);
		void on_FindButton__released ();
	};
}

Q_DECLARE_OPERATORS_FOR_FLAGS (Velnor::Util::FindNotification::FindFlags)
