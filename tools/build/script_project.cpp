/*
 * Fills one MSBuild project literal with two inputs and returns the finished text; nothing is read
 * from or written to disk. The scripts folder goes in twice, once with its slashes as given for
 * the comment and once through MsBuildFolder for the Compile wildcard, while the API path becomes
 * a property's default. Each inserted value passes through XmlText last, so that a folder name
 * with markup characters cannot break the document.
 */
#include "tools/build/script_project.h"

#include "base/format.h"

namespace rovane::tools {

namespace {

// Text as XML character data or an attribute's value.
std::string XmlText(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            // One pass over the input means that the ampersand of an entity added here is not
            // escaped again: "a&b<c" becomes "a&amp;b&lt;c".
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            // Both kinds of quote are escaped, so the result fits an attribute value whichever
            // quote encloses it.
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&apos;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// MSBuild paths take backslashes (Mono's tools turn them into slashes).
std::string MsBuildFolder(std::string folder) {
    // "Scripts/Game/" first becomes "Scripts\Game\" and then loses its last backslash, because the
    // template adds its own before the "**" wildcard. A folder made only of slashes ends up empty.
    for (char& c : folder) {
        if (c == '/') c = '\\';
    }
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder;
}

}  // namespace

std::string ScriptProject::Text(const std::string& scriptsFolder, const std::string& apiAssembly) {
    // The literal starts directly after the opening parenthesis because an XML declaration must be
    // the very first thing in a document; a line break before it would make the file malformed.
    return base::Format(R"xml(<?xml version="1.0" encoding="utf-8"?>
<!-- The game's scripts, for editors: the game assembly "HotUpdateScripts" from every .cs below {0}/,
     against the script API Rovane.Engine.dll. `rovane build` compiles the scripts itself and does not read
     this file. Set RovaneEngineAssembly to use another copy of the API. -->
<Project ToolsVersion="4.0" DefaultTargets="Build" xmlns="http://schemas.microsoft.com/developer/msbuild/2003">
  <PropertyGroup>
    <Configuration Condition=" '$(Configuration)' == '' ">Debug</Configuration>
    <Platform Condition=" '$(Platform)' == '' ">AnyCPU</Platform>
    <OutputType>Library</OutputType>
    <RootNamespace>HotUpdateScripts</RootNamespace>
    <AssemblyName>HotUpdateScripts</AssemblyName>
    <TargetFrameworkVersion>v4.5</TargetFrameworkVersion>
    <!-- Scripts run on Mono's own class library, as the shell's compiler sees it. -->
    <NoStdLib>true</NoStdLib>
    <MonoClassLibrary Condition=" '$(MonoClassLibrary)' == '' ">$(MSBuildFrameworkToolsPath)</MonoClassLibrary>
    <RovaneEngineAssembly Condition=" '$(RovaneEngineAssembly)' == '' ">{1}</RovaneEngineAssembly>
    <DebugSymbols>true</DebugSymbols>
    <OutputPath>Build\ide\$(Configuration)\</OutputPath>
    <BaseIntermediateOutputPath>Build\ide\obj\</BaseIntermediateOutputPath>
  </PropertyGroup>
  <ItemGroup>
    <Reference Include="mscorlib">
      <HintPath>$(MonoClassLibrary)\mscorlib.dll</HintPath>
      <Private>False</Private>
    </Reference>
    <Reference Include="System">
      <HintPath>$(MonoClassLibrary)\System.dll</HintPath>
      <Private>False</Private>
    </Reference>
    <Reference Include="System.Core">
      <HintPath>$(MonoClassLibrary)\System.Core.dll</HintPath>
      <Private>False</Private>
    </Reference>
    <Reference Include="Rovane.Engine">
      <HintPath>$(RovaneEngineAssembly)</HintPath>
      <Private>False</Private>
    </Reference>
  </ItemGroup>
  <ItemGroup>
    <Compile Include="{2}\**\*.cs" />
  </ItemGroup>
  <Import Project="$(MSBuildToolsPath)\Microsoft.CSharp.targets" />
</Project>
)xml",
                        XmlText(scriptsFolder), XmlText(apiAssembly), XmlText(MsBuildFolder(scriptsFolder)));
}

}  // namespace rovane::tools
