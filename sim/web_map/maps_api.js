// The part of the public maps JavaScript API that the app's map page uses, played on Leaflet
// (served just above this script in the same reply) over the simulator's own tiles: the map,
// positions, markers, the info window, the KML layer and their events.
(function () {
  'use strict';
  var L = window.L;
  var script = document.currentScript;
  var origin = script && script.src ? new URL(script.src).origin : location.origin;

  // Listeners, per object and event name.
  var registry = new WeakMap();
  function listenersOf(target, name) {
    var byName = registry.get(target);
    if (!byName) {
      byName = {};
      registry.set(target, byName);
    }
    return byName[name] || (byName[name] = []);
  }
  var event = {
    addListener: function (target, name, handler) {
      var list = listenersOf(target, name);
      var entry = {handler: handler};
      list.push(entry);
      return {
        remove: function () {
          var i = list.indexOf(entry);
          if (i >= 0) list.splice(i, 1);
        }
      };
    },
    addListenerOnce: function (target, name, handler) {
      var listener = event.addListener(target, name, function () {
        listener.remove();
        return handler.apply(this, arguments);
      });
      return listener;
    },
    removeListener: function (listener) {
      if (listener) listener.remove();
    },
    clearListeners: function (target, name) {
      listenersOf(target, name).length = 0;
    },
    trigger: function (target, name) {
      var args = Array.prototype.slice.call(arguments, 2);
      listenersOf(target, name).slice().forEach(function (entry) {
        entry.handler.apply(target, args);
      });
    }
  };

  function LatLng(lat, lng) {
    if (lat && typeof lat === 'object') {
      lng = typeof lat.lng === 'function' ? lat.lng() : lat.lng;
      lat = typeof lat.lat === 'function' ? lat.lat() : lat.lat;
    }
    this._lat = Number(lat);
    this._lng = Number(lng);
  }
  LatLng.prototype.lat = function () { return this._lat; };
  LatLng.prototype.lng = function () { return this._lng; };
  LatLng.prototype.toJSON = function () { return {lat: this._lat, lng: this._lng}; };
  LatLng.prototype.equals = function (o) {
    return !!o && o.lat() === this._lat && o.lng() === this._lng;
  };
  function toLatLng(value) {
    return value instanceof LatLng ? value : new LatLng(value);
  }
  function toLeaflet(value) {
    var p = toLatLng(value);
    return L.latLng(p.lat(), p.lng());
  }
  function fromLeaflet(value) {
    return new LatLng(value.lat, value.lng);
  }

  function Map(element, options) {
    options = options || {};
    var self = this;
    var controls = !options.disableDefaultUI;
    this._l = L.map(element, {
      zoomControl: controls,
      attributionControl: false,
      minZoom: options.minZoom !== undefined ? options.minZoom : 0,
      maxZoom: options.maxZoom !== undefined ? options.maxZoom : 19,
      center: options.center ? toLeaflet(options.center) : L.latLng(0, 0),
      zoom: options.zoom !== undefined ? options.zoom : 1
    });
    this._options = options;
    this._tiles = L.tileLayer(origin + '/tiles/{z}/{x}/{y}.png', {
      minZoom: this._l.getMinZoom(),
      maxZoom: this._l.getMaxZoom(),
      tileSize: 256
    });
    // Every tile in view has arrived (again after each move).
    this._tiles.on('load', function () { event.trigger(self, 'tilesloaded'); });
    this._tiles.addTo(this._l);
    this._l.on('click', function (e) { event.trigger(self, 'click', {latLng: fromLeaflet(e.latlng)}); });
    this._l.on('zoomend', function () { event.trigger(self, 'zoom_changed'); });
    this._l.on('moveend', function () { event.trigger(self, 'center_changed'); });
  }
  Map.prototype.setCenter = function (position) { this._l.setView(toLeaflet(position), this._l.getZoom(), {animate: false}); };
  Map.prototype.getCenter = function () { return fromLeaflet(this._l.getCenter()); };
  Map.prototype.panTo = function (position) { this._l.panTo(toLeaflet(position)); };
  Map.prototype.setZoom = function (zoom) { this._l.setZoom(zoom, {animate: false}); };
  Map.prototype.getZoom = function () { return this._l.getZoom(); };
  Map.prototype.setOptions = function (options) {
    if (options.center) this.setCenter(options.center);
    if (options.zoom !== undefined) this.setZoom(options.zoom);
  };
  Map.prototype.getDiv = function () { return this._l.getContainer(); };
  // padding: pixels kept free inside the map's edges, a number or {top, right, bottom, left}.
  Map.prototype.fitBounds = function (bounds, padding) {
    var p = typeof padding === 'number'
        ? {top: padding, right: padding, bottom: padding, left: padding} : padding || {};
    this._l.fitBounds(bounds._l, {
      animate: false,
      paddingTopLeft: [p.left || 0, p.top || 0],
      paddingBottomRight: [p.right || 0, p.bottom || 0]
    });
  };

  function LatLngBounds() { this._l = L.latLngBounds([]); }
  LatLngBounds.prototype.extend = function (p) { this._l.extend(toLeaflet(p)); return this; };
  LatLngBounds.prototype.union = function (other) {
    if (other && other._l.isValid()) this._l.extend(other._l);
    return this;
  };
  LatLngBounds.prototype.isEmpty = function () { return !this._l.isValid(); };
  LatLngBounds.prototype.getCenter = function () { return fromLeaflet(this._l.getCenter()); };

  // Icons are drawn for a pin 32 x 48 points whose tip marks the position.
  function iconOf(icon) {
    var url = typeof icon === 'string' ? icon : icon && icon.url;
    if (!url) return new L.Icon.Default();
    return L.icon({iconUrl: url, iconSize: [32, 48], iconAnchor: [16, 48]});
  }

  function Marker(options) {
    options = options || {};
    var self = this;
    this._map = null;
    this._position = options.position ? toLatLng(options.position) : null;
    this._visible = options.visible !== false;
    this._zIndex = options.zIndex || 0;
    this._l = L.marker([0, 0], {icon: iconOf(options.icon), zIndexOffset: this._zIndex * 1000,
                                keyboard: false});
    this._l.on('click', function (e) {
      L.DomEvent.stopPropagation(e);
      event.trigger(self, 'click', {latLng: self._position});
    });
    if (options.map) this.setMap(options.map);
  }
  Marker.prototype._sync = function () {
    var show = this._map && this._visible && this._position;
    if (this._position) this._l.setLatLng(toLeaflet(this._position));
    if (show && !this._l._map) this._l.addTo(this._map._l);
    if (!show && this._l._map) this._l.remove();
  };
  Marker.prototype.setMap = function (map) { if (this._l._map) this._l.remove(); this._map = map; this._sync(); };
  Marker.prototype.getMap = function () { return this._map; };
  Marker.prototype.setPosition = function (p) { this._position = toLatLng(p); this._sync(); };
  Marker.prototype.getPosition = function () { return this._position; };
  Marker.prototype.setVisible = function (v) { this._visible = !!v; this._sync(); };
  Marker.prototype.getVisible = function () { return this._visible; };
  Marker.prototype.setZIndex = function (z) { this._zIndex = z; this._l.setZIndexOffset(z * 1000); };
  Marker.prototype.getZIndex = function () { return this._zIndex; };
  Marker.prototype.setIcon = function (icon) { this._l.setIcon(iconOf(icon)); };

  function InfoWindow(options) {
    options = options || {};
    this._content = options.content || '';
    this._l = L.popup({offset: [0, -44], autoPan: false});
    this._map = null;
  }
  InfoWindow.prototype.setContent = function (content) {
    this._content = content;
    this._l.setContent(content);
  };
  InfoWindow.prototype.getContent = function () { return this._content; };
  InfoWindow.prototype.open = function (map, anchor) {
    if (anchor && anchor.getMap && anchor.getMap()) map = anchor.getMap();
    if (!map) return;
    this._map = map;
    var at = anchor && anchor.getPosition ? anchor.getPosition() : map.getCenter();
    this._l.setLatLng(toLeaflet(at)).setContent(this._content).openOn(map._l);
  };
  InfoWindow.prototype.close = function () {
    if (this._map) this._map._l.closePopup(this._l);
  };

  // Leaflet's colours from KML's aabbggrr.
  function kmlColour(text) {
    text = (text || '').trim();
    if (!/^[0-9a-fA-F]{8}$/.test(text)) return null;
    return {colour: '#' + text.substr(6, 2) + text.substr(4, 2) + text.substr(2, 2),
            opacity: parseInt(text.substr(0, 2), 16) / 255};
  }

  function KmlLayer(options) {
    options = options || {};
    this._options = options;
    this._map = null;
    this._url = null;
    this._status = null;
    this._l = L.featureGroup();
    this._request = 0;
    if (options.url) this._url = options.url;
    if (options.map) this.setMap(options.map);
  }
  KmlLayer.prototype.setMap = function (map) {
    if (this._map) this._l.remove();
    this._map = map;
    if (map) {
      this._l.addTo(map._l);
      if (this._url) this._load();
    }
  };
  KmlLayer.prototype.getMap = function () { return this._map; };
  KmlLayer.prototype.setUrl = function (url) { this._url = url; if (this._map) this._load(); };
  KmlLayer.prototype.getUrl = function () { return this._url; };
  KmlLayer.prototype.getStatus = function () { return this._status; };
  // The bounds of what the layer draws, once loaded; null before.
  KmlLayer.prototype.getDefaultViewport = function () {
    var bounds = this._l.getBounds();
    if (!bounds.isValid()) return null;
    var out = new LatLngBounds();
    out._l.extend(bounds);
    return out;
  };
  KmlLayer.prototype._finish = function (status) {
    this._status = status;
    event.trigger(this, 'status_changed');
  };
  KmlLayer.prototype._load = function () {
    var self = this;
    var request = ++this._request;
    this._status = null;
    fetch(this._url).then(function (response) {
      if (!response.ok) throw new Error('HTTP ' + response.status);
      return response.text();
    }).then(function (text) {
      if (request !== self._request) return;
      var doc = new DOMParser().parseFromString(text, 'application/xml');
      if (doc.getElementsByTagName('parsererror').length) throw new Error('not KML');
      var style = kmlColour((doc.querySelector('LineStyle color') || {}).textContent);
      var width = Number((doc.querySelector('LineStyle width') || {}).textContent) || 4;
      self._l.clearLayers();
      Array.prototype.forEach.call(doc.getElementsByTagName('LineString'), function (line) {
        var coordinates = line.getElementsByTagName('coordinates')[0];
        if (!coordinates) return;
        var points = coordinates.textContent.trim().split(/\s+/).map(function (tuple) {
          var parts = tuple.split(',');
          return L.latLng(Number(parts[1]), Number(parts[0]));
        }).filter(function (p) { return isFinite(p.lat) && isFinite(p.lng); });
        if (points.length < 2) return;
        L.polyline(points, {color: style ? style.colour : '#0000ff',
                            opacity: style ? style.opacity : 1, weight: width,
                            interactive: self._options.clickable !== false}).addTo(self._l);
      });
      var bounds = self._l.getBounds();
      if (!self._options.preserveViewport && bounds.isValid() && self._map) {
        self._map._l.fitBounds(bounds, {animate: false});
      }
      self._finish('OK');
    }).catch(function () {
      if (request === self._request) self._finish('FETCH_ERROR');
    });
  };

  window.google = window.google || {};
  window.google.maps = {
    Map: Map,
    LatLng: LatLng,
    LatLngBounds: LatLngBounds,
    Marker: Marker,
    InfoWindow: InfoWindow,
    KmlLayer: KmlLayer,
    event: event,
    version: '3.exp-velombar-sim'
  };
})();
