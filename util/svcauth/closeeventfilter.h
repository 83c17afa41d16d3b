#pragma once

#include <functional>
#include <QObject>

namespace Velnor::Util::SvcAuth
{
	/** Runs a function when the watched object gets a close event; the close proceeds.
	 */
	class CloseEventFilter : public QObject
	{
		const std::function<void ()> Handler_;
	public:
		CloseEventFilter (std::function<void ()> handler, QObject *parent);

		bool eventFilter (QObject *watched, QEvent *event) override;
	};
}
