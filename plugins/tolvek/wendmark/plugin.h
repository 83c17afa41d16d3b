/*
 * Declares the plug-in object, which is also the event filter of the chat editors. Init has to run
 * before SecondInit, which uses the proxy stored there.
 */
#pragma once

#include <memory>
#include <QIcon>
#include <QObject>
#include <interfaces/core/ihookproxy.h>
#include <interfaces/iinfo.h>
#include <interfaces/iplugin2.h>
#include <interfaces/ispellchecker.h>

class QTextEdit;
class QTranslator;
class QWebView;

namespace Velnor::Tolvek::Wendmark
{
	class Highlighter;

	class Plugin : public QObject
				 , public IInfo
				 , public IPlugin2
	{
		Q_OBJECT
		Q_PLUGIN_METADATA (IID "org.Velnor.Tolvek.Wendmark")
		Q_INTERFACES (Velnor::IInfo Velnor::IPlugin2)

		ICoreProxy_ptr Proxy_;
		std::shared_ptr<QTranslator> Translator_;
		/* Null until SecondInit, and still null after it if no provider supplies a checker. */
		ISpellChecker_ptr Checker_;
		/* Not owned: a highlighter belongs to its document and is removed from the list when
		   destroyed. */
		QList<Highlighter*> Highlighters_;
		/* Mutable because the const GetIcon loads it on first use. */
		mutable QIcon Icon_;
	public:
		bool eventFilter (QObject *watched, QEvent *event) override;

		void Init (ICoreProxy_ptr proxy) override;
		void SecondInit () override;
		QByteArray GetUniqueID () const override;
		void Release () override;
		QString GetName () const override;
		QString GetInfo () const override;
		QIcon GetIcon () const override;

		QSet<QByteArray> GetPluginClasses () const override;
	private:
		void ShowMenu (QTextEdit *edit, const QPoint& viewportPos, const QPoint& globalPos);
	public slots:
		void hookChatTabCreated (Velnor::IHookProxy_ptr proxy, QObject *chatTab, QObject *entry, QWebView *view);
	private slots:
		void handleCorrectionTriggered ();
		void handleHighlighterDestroyed ();
	};
}
