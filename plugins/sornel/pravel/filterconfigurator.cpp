/*
 * Keeps one streaming filter in step with its stored settings: the address and port go to the
 * filter's HTTP server, the quality to its encoder. The constructor fills the manager, registers
 * the slots and queues a first run of each. The slots read the manager's properties afresh on
 * every call, so no value is cached here.
 */
#include "filterconfigurator.h"
#include <QStringListModel>
#include <QTimer>
#include <QtDebug>
#include <util/network/addresses.h>
#include <util/util/signature.h>
#include <util/xsd/settingswindow.h>
#include <xsd/xmlsettingsdialog.h>
#include "filtersettingsmanager.h"
#include "httpserver.h"
#include "httpstreamfilter.h"

namespace Velnor::SORNEL::Pravel
{
	namespace
	{
		const QString SettingsFile = QStringLiteral ("sornelpravelfiltersettings.xml");
	}

	FilterConfigurator::FilterConfigurator (const QString& id, HttpStreamFilter *parent)
	: QObject { parent }
	, ID_ { id }
	, Manager_ { new FilterSettingsManager { id, this } }
	, Filter_ { parent }
	{
		{
			// Gives the manager the description's defaults for keys not stored yet.
			Util::XmlSettingsDialog page;
			page.RegisterObject (Manager_, SettingsFile);
			FillAddressModel (&page);
		}

		Manager_->RegisterObject ("EncQuality", this, "handleEncQualityChanged");
		// Queued for the event loop because the filter is still in its own initializer list at
		// this point, and its server and encoder may not be set yet.
		QTimer::singleShot (0, this, &FilterConfigurator::handleEncQualityChanged);

		Manager_->RegisterObject ({ "Address", "Port" }, this, "handleAddressChanged");
		QTimer::singleShot (0, this, &FilterConfigurator::handleAddressChanged);
	}

	void FilterConfigurator::OpenDialog ()
	{
		const auto page = Util::OpenXSD (tr ("HTTP streaming settings"), SettingsFile, Manager_);
		FillAddressModel (page);
		// The addresses came after the window took its size: room for them and the title.
		const auto window = page->window ();
		// The width becomes at least 360 while the height stays the hint's: 300x200 gives 360x200,
		// 500x200 stays as it is.
		window->resize (window->sizeHint ().expandedTo ({ 360, 0 }));
	}

	FilterSettingsManager* FilterConfigurator::GetSettingsManager () const
	{
		return Manager_;
	}

	void FilterConfigurator::FillAddressModel (Util::XmlSettingsDialog *page)
	{
		QStringList addresses;
		for (const auto& address : Util::GetAllAddresses ())
			addresses << address.toString ();
		qDebug () << VELNOR_FUNC_INFO << addresses;

		// The page is the model's parent, so the list dies with the page, including the
		// constructor's short-lived one.
		page->SetDataSource ("Address", new QStringListModel { addresses, page });
	}

	void FilterConfigurator::handleAddressChanged ()
	{
		Filter_->GetServer ()->SetAddress (Manager_->property ("Address").toString (),
				Manager_->property ("Port").toInt ());
	}

	void FilterConfigurator::handleEncQualityChanged ()
	{
		Filter_->SetQuality (Manager_->property ("EncQuality").toDouble ());
	}
}
