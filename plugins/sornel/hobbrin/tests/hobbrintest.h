#pragma once

#include <memory>
#include <QAbstractItemModel>
#include <tests/support/core/fakecolorthememanager.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakeiconthememanager.h>
#include <tests/support/core/fakepluginsmanager.h>
#include <tests/support/sornel/fakesornelproxy.h>
#include <plugins/sornel/hobbrin/checkmodel.h>
#include "fixtures/albumartprovider.h"
#include "fixtures/biofetcher.h"
#include "fixtures/discoprovider.h"

namespace Velnor::SORNEL::Hobbrin::Tests
{
	/** The core with the three service fixtures as plug-ins (each optional), the media
	 * player's proxy with the test's collection.
	 */
	struct Services
	{
		TestSupport::FakePluginsManager PM_;
		TestSupport::FakeIconThemeManager Icons_;
		TestSupport::FakeColorThemeManager Colors_;
		TestSupport::FakeCoreProxy_ptr Proxy_ = TestSupport::FakeCoreProxy::Make (&PM_);
		std::shared_ptr<TestSupport::FakeSornelProxy> Sornel_ = std::make_shared<TestSupport::FakeSornelProxy> ();

		Fixture::DiscoProvider Disco_;
		Fixture::AlbumArtProvider Art_;
		Fixture::BioFetcher Bio_;

		struct With
		{
			bool Disco_ = true;
			bool Art_ = false;
			bool Bio_ = false;
		};

		explicit Services (With with)
		{
			Proxy_->IconThemeManager_ = &Icons_;
			Proxy_->ColorThemeManager_ = &Colors_;
			if (with.Disco_)
				PM_.AddPlugin (&Disco_);
			if (with.Art_)
				PM_.AddPlugin (&Art_);
			if (with.Bio_)
				PM_.AddPlugin (&Bio_);
		}

		Services ()
		: Services { With {} }
		{
		}

		void AddArtist (int id, const QString& name, const QList<QPair<QString, int>>& albums)
		{
			Sornel_->Artists_ << TestSupport::FakeSornelProxy::MakeArtist (id, name, albums);
		}

		const Collection::Artist& Artist (int id) const
		{
			for (const auto& artist : Sornel_->Artists_)
				if (artist.ID_ == id)
					return artist;
			static const Collection::Artist none;
			return none;
		}
	};

	/** The value of the role in the row of a flat model. */
	inline QVariant Value (const QAbstractItemModel *model, int row, int role)
	{
		return model->index (row, 0).data (role);
	}

	/** One role of every row of a flat model. */
	inline QVariantList Column (const QAbstractItemModel *model, int role)
	{
		QVariantList result;
		for (int i = 0; i < model->rowCount (); ++i)
			result << Value (model, i, role);
		return result;
	}

	/** The check model's row of the artist, invalid when it has none. */
	inline QModelIndex RowOf (const CheckModel& model, int artistId)
	{
		for (int i = 0; i < model.rowCount (); ++i)
			if (model.index (i, 0).data (CheckModel::ArtistId).toInt () == artistId)
				return model.index (i, 0);
		return {};
	}

	/** The releases model of the artist's row. */
	inline QAbstractItemModel* ReleasesOf (const CheckModel& model, int artistId)
	{
		return qobject_cast<QAbstractItemModel*> (RowOf (model, artistId).data (CheckModel::Releases).value<QObject*> ());
	}
}
