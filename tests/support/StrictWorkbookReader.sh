#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads a workbook with Debian's Apache POI after validating its XML parts against the ECMA-376
# schemas, and prints its first sheet as JSON (StrictWorkbookReader.java beside this says how).
# Debian 12 ships POI's schema classes without their compiled type system, so that POI opens no
# .xlsx: the first run compiles the schemas of POI's own Debian source with XMLBeans, once for
# each version of POI, XMLBeans, the JDK and this reader, into
# ${MERCAT_POI_CACHE:-~/.cache/mercat-poi}. Safe to run side by side and again.
# Usage: StrictWorkbookReader.sh BOOK.xlsx | --prepare
# Exits 77 where the JDK, POI or XMLBeans is missing (scripts/install-deps installs them).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
reader=$here/StrictWorkbookReader.java
java_dir=/usr/share/java

for tool in java javac; do
    if ! command -v $tool >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (scripts/install-deps installs default-jdk-headless)"
        exit 77
    fi
done
for package in libapache-poi-java libxmlbeans-java; do
    if ! dpkg-query -W -f='${Status}' $package 2>/dev/null | grep -q "install ok installed"; then
        echo "SKIP: $package is not installed (scripts/install-deps installs it)"
        exit 77
    fi
done

poi_source=$(dpkg-query -W -f='${source:Package}=${source:Version}' libapache-poi-java)
stamp="$poi_source $(dpkg-query -W -f='${Version}' libxmlbeans-java) $(javac -version 2>&1)
$(cat "$0" "$reader" | sha256sum | cut -c1-16)"
cache=${MERCAT_POI_CACHE:-$HOME/.cache/mercat-poi}
prepared=$cache/poi-$(echo "$stamp" | sha256sum | cut -c1-12)

libraries=""
for jar in poi-ooxml poi xmlbeans commons-collections4 commons-compress commons-codec commons-math3; do
    libraries=$libraries:$java_dir/$jar.jar
done

apt_private() {
    apt-get -o Dir::Etc::SourceList=/dev/null \
        -o Dir::Etc::SourceParts="$work/apt/sources.list.d" \
        -o Dir::State="$work/apt/state" -o Dir::Cache="$work/apt/cache" \
        -o Debug::NoLocking=1 -o APT::Sandbox::User="$(id -un)" "$@"
}

# POI's Debian source, through a sources list of our own: the system's deb lines as deb-src,
# with apt's state kept in the work folder, so the system's apt configuration stays as it is.
fetch_schemas() {
    mkdir -p "$work/apt/sources.list.d" "$work/apt/state/lists/partial" \
        "$work/apt/cache/archives/partial" "$work/src" "$work/xsd"
    for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$list" ] || continue
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list" \
            >>"$work/apt/sources.list.d/system.list"
    done
    for sources in /etc/apt/sources.list.d/*.sources; do
        [ -f "$sources" ] || continue
        sed 's/^Types:.*/Types: deb-src/' "$sources" \
            >"$work/apt/sources.list.d/$(basename "$sources")"
    done
    apt_private -q update >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; return 1; }
    (cd "$work/src" && apt_private -q source --download-only "$poi_source") >>"$work/apt.log" 2>&1 ||
        { cat "$work/apt.log" >&2; return 1; }
    tar -xJf "$work"/src/*.orig.tar.xz -C "$work/src" --wildcards \
        '*/ooxml-xsds/*.xsd' '*/src/ooxml/resources/org/apache/poi/schemas/*'
    cp "$work"/src/*/ooxml-xsds/*.xsd "$work"/src/*/src/ooxml/resources/org/apache/poi/schemas/* \
        "$work/xsd/"
    # The Dublin Core schemas that the core properties import are not in the source; a
    # workbook without core properties needs them not.
    rm "$work/xsd/opc-coreProperties.xsd"
}

prepare() {
    echo "Compiling the ECMA-376 schemas for Apache POI into $prepared (once)" >&2
    mkdir -p "$cache"
    work=$(mktemp -d "$cache/build-XXXXXX")
    trap 'rm -rf "$work"' EXIT
    prepare_in_work
    rm -rf "$work"
    trap - EXIT
}

prepare_in_work() {
    fetch_schemas
    # As POI's own build does: the array accessors that POI calls come with Java 1.5 sources.
    java -cp "$java_dir/xmlbeans.jar" org.apache.xmlbeans.impl.tool.SchemaCompiler -quiet \
        -javasource 1.5 -mx 3g -d "$work/schema-classes" -src "$work/schema-sources" \
        -out "$work/ooxml-schemas.jar" "$work/xsd" >"$work/scomp.log" 2>&1 ||
        { cat "$work/scomp.log" >&2; return 1; }
    mkdir -p "$work/classes"
    javac -nowarn -encoding UTF-8 -d "$work/classes" -cp "$work/ooxml-schemas.jar$libraries" \
        "$reader"
    echo "$stamp" >"$work/stamp"
    mkdir -p "$work/done"
    mv "$work/ooxml-schemas.jar" "$work/classes" "$work/stamp" "$work/done/"
    # Another run may have finished first: its result is as good.
    mv -T "$work/done" "$prepared" 2>/dev/null || [ -f "$prepared/stamp" ]
}

if [ ! -f "$prepared/stamp" ]; then
    prepare
fi

# Each set of schemas takes some 20 MB: the three used last are kept, older ones go.
touch "$prepared/stamp"
ls -t "$cache"/poi-*/stamp 2>/dev/null | tail -n +4 | while read -r old; do
    [ "$old" = "$prepared/stamp" ] || rm -rf "$(dirname "$old")"
done

[ "${1:-}" = --prepare ] && exit 0
# The compiled schemas come first: they stand in for the classes of Debian's schema jar.
exec java -cp "$prepared/classes:$prepared/ooxml-schemas.jar$libraries" StrictWorkbookReader "$@"
